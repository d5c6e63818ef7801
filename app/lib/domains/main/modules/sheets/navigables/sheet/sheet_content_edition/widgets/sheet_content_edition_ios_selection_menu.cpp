/*
 * Drives the iOS system context menu for the editor's selection while drawing nothing itself.
 * Changes of the selection or of its leader rectangle are gathered into one placement after the
 * frame, which clips the selection to the scroll view and then shows or hides the menu. A tap on
 * an item runs the editor's operation and afterwards hides the toolbar.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_ios_selection_menu.hpp"

#include <algorithm>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/channels/default_binary_messenger.hpp"
#include "toolkit/channels/system_context_menu.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace sheet_content_edition_ios_selection_menu_detail {

using Operation = std::function<tk::Future<void>()>;

// Both functions are taken by value, so the coroutine keeps its own copies while the operation is
// suspended, even if the menu state goes away meanwhile.
tk::Future<void> runThenHide(Operation operation, tk::VoidCallback hideToolbar) {
  if (operation) co_await operation();
  if (hideToolbar) hideToolbar();
}

// Gives nothing until the keyed widget is mounted and laid out, since a box without a size has no
// usable rectangle.
std::optional<tk::Rect> globalRectOf(const tk::GlobalKey<>& key) {
  auto* context = key.currentContext();
  auto* box = context != nullptr ? context->element().asRenderObject() : nullptr;
  if (box == nullptr || !box->hasSize()) return std::nullopt;
  const auto origin = box->transformToView().apply(tk::Offset{0, 0});
  const auto size = box->size();
  return tk::Rect{origin.dx, origin.dy, size.width, size.height};
}

class MenuState final : public tk::State<SheetContentEditionIosSelectionMenu> {
 protected:
  void initState() override {
    const auto& o = widget().options();
    if (o.leaderLink != nullptr) _leaderListener = tk::ScopedListener(*o.leaderLink, [this] { schedulePosition(); });
    if (o.selectionNotifier != nullptr) {
      _selectionListener = tk::ScopedListener(*o.selectionNotifier, [this] { schedulePosition(); });
    }
  }

  // Titles are translated once: later changes keep the first language.
  void didChangeDependencies() override {
    // The filled list doubles as the mark that the first run is done.
    if (!_expandedItems.empty()) return;
    auto& c = context();
    const auto& o = widget().options();
    auto item = [&](const char* key, const Operation& operation) {
      // Copies the operation and the hide callback, because the references they come from end with
      // this method.
      return tk::SystemContextMenu::Item{tk::tr(c, key), [operation, hide = o.hideToolbar] {
                                           tk::spawn(runThenHide(operation, hide));
                                         }};
    };
    _expandedItems = {item("sheet_content_edition_menu_cut", o.cut), item("sheet_content_edition_menu_copy", o.copy),
                      item("sheet_content_edition_menu_paste", o.paste)};
    _collapsedItems = {item("sheet_content_edition_menu_paste", o.paste)};
    schedulePosition();
  }

  void dispose() override {
    // Listeners go first, so nothing can schedule another placement while the menu is being hidden
    // and destroyed.
    _leaderListener.reset();
    _selectionListener.reset();
    if (_menu) _menu->hide();
    _menu.reset();
  }

  tk::WidgetPtr build(tk::BuildContext&) override { return tk::SizedBox::shrink(); }

 private:
  // Any number of changes within one frame give one placement after it.
  void schedulePosition() {
    if (_positionScheduled) return;
    _positionScheduled = true;
    // The state may be destroyed before the frame ends, so the callback locks this weak pointer
    // before it touches any member through the raw one.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    context().binding().addPostFrameCallback([weak, this](tk::Duration) {
      auto self = weak.lock();
      if (!self) return;
      // Cleared before placing, so a change raised during the placement can schedule the next one.
      _positionScheduled = false;
      if (mounted()) position();
    });
  }

  void position() {
    const auto& o = widget().options();
    const auto selection =
        o.selectionNotifier != nullptr ? o.selectionNotifier->value() : std::optional<tk::editor::DocumentSelection>{};
    const auto anchor = SheetContentEditionIosSelectionMenu::targetRect(
        o.leaderLink != nullptr ? o.leaderLink->rect() : std::nullopt, globalRectOf(o.scrollViewKey));
    auto* menu = ensureMenu();
    if (menu == nullptr) return;
    // No selection, or none of it in view, hides the menu but keeps the object for the next
    // placement.
    if (!selection || !anchor) {
      menu->hide();
      return;
    }
    menu->show({anchor->left, anchor->top, anchor->width, anchor->height},
               selection->isCollapsed() ? _collapsedItems : _expandedItems);
  }

  tk::SystemContextMenu* ensureMenu() {
    if (_menu) return _menu.get();
    const auto& o = widget().options();
    auto messenger = o.messenger ? o.messenger : tk::defaultBinaryMessenger();
    // Nothing is stored in this case, so the next placement tries again.
    if (!messenger) return nullptr;
    _menu = std::make_unique<tk::SystemContextMenu>(std::move(messenger), o.hideToolbar);
    return _menu.get();
  }

  std::unique_ptr<tk::SystemContextMenu> _menu;
  std::vector<tk::SystemContextMenu::Item> _expandedItems;
  std::vector<tk::SystemContextMenu::Item> _collapsedItems;
  bool _positionScheduled = false;
  tk::ScopedListener _leaderListener;
  tk::ScopedListener _selectionListener;
};

}  // namespace sheet_content_edition_ios_selection_menu_detail

std::shared_ptr<tk::StateBase> SheetContentEditionIosSelectionMenu::createState() const {
  return std::make_shared<sheet_content_edition_ios_selection_menu_detail::MenuState>();
}

// Intersects the selection with the visible area; either one missing means no target.
std::optional<tk::Rect> SheetContentEditionIosSelectionMenu::targetRect(std::optional<tk::Rect> leader,
                                                                          std::optional<tk::Rect> visibleArea) {
  if (!leader || !visibleArea) return std::nullopt;
  const double left = std::max(leader->left, visibleArea->left);
  const double top = std::max(leader->top, visibleArea->top);
  const double right = std::min(leader->right(), visibleArea->right());
  const double bottom = std::min(leader->bottom(), visibleArea->bottom());
  const tk::Rect visible{left, top, right - left, bottom - top};
  // A height of exactly 0 passes, while a width of 0 does not.
  if (visible.width <= 0 || visible.height < 0) return std::nullopt;
  if (leader->top >= visibleArea->top) return visible;
  const double middle = visible.top + visible.height / 2;
  return tk::Rect{visible.left, middle, visible.width, 1};
}

}  // namespace quorvel
