#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct AlertCardOptions {
  std::string text;
  tk::VoidCallback onClose;  // no close icon when empty
};

// A red notice with an information mark; the card itself takes no taps, only
// its close icon does.
class AlertCard final : public tk::StatelessWidget {
 public:
  static constexpr std::uint32_t kBackground = 0xFFF3DDD4;
  static constexpr std::uint32_t kMark = 0xFFEC4726;

  explicit AlertCard(AlertCardOptions options) : _options(std::move(options)) {}
  const AlertCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  AlertCardOptions _options;
};

}  // namespace quorvel
