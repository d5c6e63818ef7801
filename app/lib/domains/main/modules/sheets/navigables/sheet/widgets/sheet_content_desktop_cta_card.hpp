#pragma once

#include <functional>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The card inviting the user to open the web app on a computer: a tap
// anywhere opens the web sign-in sheet; its close button runs `onClose` only.
class SheetContentDesktopCtaCard final : public tk::StatelessWidget {
 public:
  explicit SheetContentDesktopCtaCard(std::function<void()> onClose) : _onClose(std::move(onClose)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::function<void()> _onClose;
};

// The card's close button, with a tap target of at least 48 × 48.
class SheetContentDesktopCtaCardCloseButton final : public tk::StatelessWidget {
 public:
  static constexpr double kTapTarget = 48;
  explicit SheetContentDesktopCtaCardCloseButton(std::function<void()> onClose) : _onClose(std::move(onClose)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::function<void()> _onClose;
};

}  // namespace quorvel
