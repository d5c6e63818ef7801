/*
 * Declares a stateless button that holds a visibility flag and a tap callback for the view it
 * builds.
 */
#pragma once

#include <functional>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The round button that opens the chapter picker.
class SheetContentChapterNavigationButton final : public tk::StatelessWidget {
 public:
  SheetContentChapterNavigationButton(bool visible, std::function<void()> onTap)
      : _visible(visible), _onTap(std::move(onTap)) {}
  bool visible() const noexcept { return _visible; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  // Has no setter: showing or hiding the button takes a new widget with the other value.
  bool _visible;
  std::function<void()> _onTap;
};

}  // namespace quorvel
