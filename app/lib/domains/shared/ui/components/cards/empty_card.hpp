#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct EmptyCardOptions {
  std::string title;
  std::string description;
  std::string ctaText;  // a translation key
  tk::VoidCallback onCtaTap;
};

// The empty state of a list: a dashed frame with a title, a description and a
// call to action pointed at by a hand.
class EmptyCard final : public tk::StatelessWidget {
 public:
  explicit EmptyCard(EmptyCardOptions options) : _options(std::move(options)) {}
  const EmptyCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  EmptyCardOptions _options;
};

}  // namespace quorvel
