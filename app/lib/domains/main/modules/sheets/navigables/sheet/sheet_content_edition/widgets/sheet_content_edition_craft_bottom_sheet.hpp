#pragma once

#include <functional>
#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The floating card in which the editor's secondary sheets and the reader's
// chapter picker show: a translated title, a round close button and the
// content its user gives. It keeps no state; closing is the user's action.
class SheetContentEditionCraftBottomSheet final : public tk::StatelessWidget {
 public:
  static constexpr double kBottomMargin = 4;
  static constexpr double kSidePadding = 24;
  static constexpr double kTopPadding = 16;
  static constexpr double kBottomPadding = 24;  // above the bottom safe-area inset

  SheetContentEditionCraftBottomSheet(std::string titleKey, std::function<void()> onClose, tk::WidgetPtr child)
      : _titleKey(std::move(titleKey)), _onClose(std::move(onClose)), _child(std::move(child)) {}
  const std::string& titleKey() const noexcept { return _titleKey; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _titleKey;
  std::function<void()> _onClose;
  tk::WidgetPtr _child;
};

// The frame's title row: the title, then the close button at the right end.
class SheetContentEditionCraftBottomSheetHeader final : public tk::StatelessWidget {
 public:
  SheetContentEditionCraftBottomSheetHeader(std::string titleKey, std::function<void()> onClose)
      : _titleKey(std::move(titleKey)), _onClose(std::move(onClose)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _titleKey;
  std::function<void()> _onClose;
};

// A 32 × 32 disc with the close icon; a tap gives a light haptic impact, then
// runs the action.
class SheetContentEditionCraftBottomSheetCloseButton final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 32;
  static constexpr double kIconSize = 20;

  explicit SheetContentEditionCraftBottomSheetCloseButton(std::function<void()> onClose)
      : _onClose(std::move(onClose)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::function<void()> _onClose;
};

}  // namespace quorvel
