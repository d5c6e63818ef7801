/*
 * Decides who gets a tap on the document before the editor moves its caret. The quote delegate
 * moves the keyboard into the tapped quote's body field, and the table delegate leaves table taps
 * to their cells and otherwise ends cell and quote editing. Both go through the two process-wide
 * focus registries, and answer halt to keep the tap from the editor or continueHandling to let it
 * go on.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_tap_delegates.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/editor.hpp"

namespace quorvel {

namespace sheet_content_edition_tap_delegates_detail {

using tk::editor::TapHandlingInstruction;

class QuoteTapDelegate final : public tk::editor::ContentTapDelegate {
 public:
  TapHandlingInstruction onTap(const tk::editor::DocumentTapDetails& details) override {
    if (!details.position) return TapHandlingInstruction::continueHandling;
    const auto node = details.editor.document().nodeById(details.position->nodeId);
    if (!node || !sheetContentEditionNodeIsQuote(*node)) return TapHandlingInstruction::continueHandling;
    // The halt comes before any unfocusing, so a tap on a read-only quote leaves the present focus
    // and selection as they were.
    if (sheetContentEditionTextNodeIsReadOnly(*node)) return TapHandlingInstruction::halt;
    SheetContentEditionTableFocusRegistry::instance().unfocusAllCells();
    SheetContentEditionQuoteFocusRegistry::instance().unfocusAll();
    // The editor's selection goes before the field takes the keyboard, so that the caret and the
    // field are not both active.
    sheetContentEditionClearEditorSelection(details.editor);
    // The focus waits a frame so that the unfocusing and the cleared selection settle first. The
    // id is copied, and the body is looked up by id when the callback runs.
    sheetContentEditionAfterNextFrame(
        [id = node->id()] { SheetContentEditionQuoteFocusRegistry::instance().focusBody(id); });
    return TapHandlingInstruction::halt;
  }
};

class TableTapDelegate final : public tk::editor::ContentTapDelegate {
 public:
  TapHandlingInstruction onTap(const tk::editor::DocumentTapDetails& details) override {
    if (!details.position) return TapHandlingInstruction::continueHandling;
    const auto node = details.editor.document().nodeById(details.position->nodeId);
    // The cell under the finger takes the tap itself.
    if (dynamic_cast<const SheetContentTableNode*>(node.get()) != nullptr) return TapHandlingInstruction::halt;
    auto& cells = SheetContentEditionTableFocusRegistry::instance();
    // A tap without a document position has already returned, so it does not end editing here.
    if (cells.hasFocusedCell()) cells.unfocusAllCells();
    auto& quotes = SheetContentEditionQuoteFocusRegistry::instance();
    if (quotes.hasFocusedField()) quotes.unfocusAll();
    return TapHandlingInstruction::continueHandling;
  }
};

}  // namespace sheet_content_edition_tap_delegates_detail

tk::editor::ContentTapDelegates sheetContentEditionContentTapDelegates() {
  namespace detail = sheet_content_edition_tap_delegates_detail;
  return {std::make_shared<detail::QuoteTapDelegate>(), std::make_shared<detail::TableTapDelegate>()};
}

}  // namespace quorvel
