#pragma once

#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A keyword on a badge tilted by -8 degrees, with a flame animation beside it.
class KeywordChipBadge final : public tk::StatelessWidget {
 public:
  static constexpr double kRotation = -0.13962634015954636;  // -8 degrees
  static constexpr double kFlameSize = 30;
  static constexpr double kBorderWidth = 4;

  explicit KeywordChipBadge(std::string keyword) : _keyword(std::move(keyword)) {}
  const std::string& keyword() const noexcept { return _keyword; }  // a translation key
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _keyword;
};

}  // namespace quorvel
