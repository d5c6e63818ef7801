#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {
class FocusNode;
class BuildContext;
namespace editor {
class Editor;
}
}  // namespace tk

namespace quorvel {

class SheetContentSheetImageUrlResolver;

struct SheetContentEditionResizableImageOptions {
  std::weak_ptr<tk::editor::Editor> editor;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  std::string nodeId;
  // Signs storage paths for display; none: the block shows its placeholder.
  std::shared_ptr<SheetContentSheetImageUrlResolver> resolver;
  // The node's image address, already normalized.
  std::string imageReference;
  tk::editor::ImageNode::Size expectedSize;
};

// An image block of the editor: the picture at its stored width in the page
// column. A tap opens the actions sheet (crop, resize, delete); while a crop
// runs the picture carries a spinner and taps do nothing.
class SheetContentEditionResizableImage final : public tk::StatefulWidget {
 public:
  explicit SheetContentEditionResizableImage(SheetContentEditionResizableImageOptions options)
      : _options(std::move(options)) {}
  const SheetContentEditionResizableImageOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  SheetContentEditionResizableImageOptions _options;
};

struct SheetContentEditionImageActions {
  std::function<void()> onCrop;
  std::function<void()> onResize;
  std::function<void()> onDelete;
};

// The image's actions in the floating frame: crop, resize, delete. A row
// closes the sheet, then runs its action without waiting for the sheet to go.
tk::Future<void> showSheetContentEditionImageActionsBottomSheet(tk::BuildContext& context,
                                                                SheetContentEditionImageActions actions);

}  // namespace quorvel
