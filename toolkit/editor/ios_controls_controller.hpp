#pragma once

#include <functional>
#include <optional>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {
class BuildContext;
}

namespace tk::editor {

// Where the floating toolbar hangs: the selection's leader rectangle in the
// view, kept up to date by the editor after each layout.
class ToolbarAnchor : public ChangeNotifier {
 public:
  const std::optional<Rect>& rect() const noexcept { return _rect; }
  void setRect(std::optional<Rect> rect) {
    if (rect == _rect) return;
    _rect = rect;
    notifyListeners();
  }

 private:
  std::optional<Rect> _rect;
};

// The iOS-style controls of an editor: whether the floating toolbar shows, what
// it shows (the toolbar builder), and its anchor. Owned by the screen; given to
// the editor through an `IosControlsScope`.
class IosControlsController : public ChangeNotifier {
 public:
  using ToolbarBuilder = std::function<WidgetPtr(BuildContext&, const ToolbarAnchor&)>;

  explicit IosControlsController(ToolbarBuilder toolbarBuilder = {}) : _toolbarBuilder(std::move(toolbarBuilder)) {}

  const ToolbarBuilder& toolbarBuilder() const noexcept { return _toolbarBuilder; }
  ToolbarAnchor& toolbarAnchor() noexcept { return _anchor; }
  const ToolbarAnchor& toolbarAnchor() const noexcept { return _anchor; }

  bool shouldShowToolbar() const noexcept { return _toolbarVisible; }
  void showToolbar() { setToolbarVisible(true); }
  void hideToolbar() { setToolbarVisible(false); }
  void toggleToolbar() { setToolbarVisible(!_toolbarVisible); }

 private:
  void setToolbarVisible(bool visible) {
    if (visible == _toolbarVisible) return;
    _toolbarVisible = visible;
    notifyListeners();
  }

  ToolbarBuilder _toolbarBuilder;
  ToolbarAnchor _anchor;
  bool _toolbarVisible = false;
};

// Gives the editors below it their iOS controls controller.
class IosControlsScope final : public InheritedWidget {
 public:
  IosControlsScope(IosControlsController& controller, WidgetPtr child)
      : InheritedWidget(std::move(child)), _controller(&controller) {}
  IosControlsController& controller() const noexcept { return *_controller; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const IosControlsScope&>(old)._controller != _controller;
  }
  static IosControlsController* maybeOf(BuildContext& context);

 private:
  IosControlsController* _controller;
};

}  // namespace tk::editor
