#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/future.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/editor/pausable_value_notifier.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {
class BinaryMessenger;
}
namespace tk::editor {
class ToolbarAnchor;
}

namespace quorvel {

struct SheetContentEditionIosSelectionMenuOptions {
  // The selection's focal area in global coordinates, kept up to date by the editor.
  tk::editor::ToolbarAnchor* leaderLink = nullptr;
  // The editor screen's scroll view: its box is the visible editing area.
  tk::GlobalKey<> scrollViewKey;
  std::function<tk::Future<void>()> copy;
  std::function<tk::Future<void>()> cut;
  std::function<tk::Future<void>()> paste;
  tk::editor::PausableValueNotifier<std::optional<tk::editor::DocumentSelection>>* selectionNotifier = nullptr;
  tk::VoidCallback hideToolbar;
  // The host's end; the app's default when empty.
  std::shared_ptr<tk::BinaryMessenger> messenger;
};

// Stands for the editor's floating toolbar: instead of drawing one it shows
// the platform's edit menu next to the selection (paste for a caret; cut,
// copy and paste for a range) and moves it, one frame late, as the selection
// or the scroll position changes.
class SheetContentEditionIosSelectionMenu final : public tk::StatefulWidget {
 public:
  explicit SheetContentEditionIosSelectionMenu(SheetContentEditionIosSelectionMenuOptions options)
      : _options(std::move(options)) {}
  const SheetContentEditionIosSelectionMenuOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // Where the menu points: the leader's part inside the visible area; when the
  // selection starts above that area, a 1-high line at the middle of its
  // visible part. None when either is unknown or the selection is out of sight.
  static std::optional<tk::Rect> targetRect(std::optional<tk::Rect> leader, std::optional<tk::Rect> visibleArea);

 private:
  SheetContentEditionIosSelectionMenuOptions _options;
};

}  // namespace quorvel
