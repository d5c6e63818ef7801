#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct EmptyCardCtaWithHandOptions {
  std::string text;  // a translation key
  tk::VoidCallback onTap;
};

// An outlined call-to-action button with a hand above it pointing down at it.
class EmptyCardCtaWithHand final : public tk::StatelessWidget {
 public:
  static constexpr double kButtonTop = 44;

  explicit EmptyCardCtaWithHand(EmptyCardCtaWithHandOptions options) : _options(std::move(options)) {}
  const EmptyCardCtaWithHandOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  EmptyCardCtaWithHandOptions _options;
};

}  // namespace quorvel
