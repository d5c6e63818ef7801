#pragma once

#include <functional>
#include <memory>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_mode.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

class SheetContentEditionDocumentOps;

struct SheetContentEditionToolbarOptions {
  SheetContentEditionMode mode = SheetContentEditionMode::classic;
  std::function<void(SheetContentEditionMode)> onModeChanged;
  std::shared_ptr<tk::editor::Editor> editor;  // its composer's selection drives the row
  SheetContentEditionDocumentOps* documentOps = nullptr;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  tk::VoidCallback onInsert;
  tk::VoidCallback onSectionStyle;
  tk::VoidCallback onCloseKeyboard;
  tk::VoidCallback onRefresh;
};

// The bar above the keyboard: the classic row (section style, insert, close
// keyboard), or bold and underline while words are selected in a paragraph or
// a list item. It follows the editor's selection and asks the screen to switch.
class SheetContentEditionToolbar final : public tk::StatefulWidget {
 public:
  explicit SheetContentEditionToolbar(SheetContentEditionToolbarOptions options) : _options(std::move(options)) {}
  const SheetContentEditionToolbarOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  SheetContentEditionToolbarOptions _options;
};

}  // namespace quorvel
