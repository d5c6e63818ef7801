/*
 * Draws an editable table block and writes its edits back into the document node. The table state
 * holds a working copy of the rows: typing changes only that copy, and a cell losing focus, or a
 * structure button, replaces the node with it. Each cell owns its text controller and focus node
 * and enters itself in the shared focus registry, through which the table learns whether it is
 * being edited. That answer decides which side leads on an update: the copy while a cell has
 * focus, the node otherwise. Handlers check that their state is still alive before they touch it.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_table.hpp"

#include <algorithm>
#include <functional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_table_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/tap_region.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

namespace sheet_content_edition_table_detail {

using Rows = std::vector<std::vector<std::string>>;

// Rows may differ in length, so the widest one sets the count: rows of 3 and 2 cells give 3, and
// no rows give 0.
std::size_t columnCount(const Rows& rows) {
  std::size_t count = 0;
  for (const auto& row : rows) count = std::max(count, row.size());
  return count;
}

// Pads a short row with empty strings. Nothing is cut off as long as `columns` comes from
// columnCount() over the same rows.
std::vector<std::string> normalizeRow(std::vector<std::string> row, std::size_t columns) {
  row.resize(columns);
  return row;
}

// Looks the table up by node id, so it covers every cell of the table without the table state
// holding their focus nodes.
bool tableHasFocus(const std::string& nodeId) {
  return SheetContentEditionTableFocusRegistry::instance().hasFocusedCell(nodeId);
}

// What the table hands to a cell. `onChanged` reports each edit of the text, while `onCommit` asks
// for the rows to be written into the node. The editor is held weakly, so a cell does not keep it
// alive.
struct CellOptions {
  std::string nodeId;
  int row = 0;
  int column = 0;
  std::string text;
  std::function<void(const std::string&)> onChanged;
  std::function<void()> onCommit;
  std::weak_ptr<tk::editor::Editor> editor;
};

class CellField final : public tk::StatefulWidget {
 public:
  explicit CellField(CellOptions options, tk::Key key) : tk::StatefulWidget(std::move(key)), _options(std::move(options)) {}
  const CellOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  CellOptions _options;
};

// Keeps the controller and the focus node across rebuilds, so the caret and the typed text survive
// the rebuild of the table that follows each keystroke.
class CellFieldState final : public tk::State<CellField> {
 protected:
  void initState() override {
    _controller.setText(widget().options().text);
    _focusListener = _focus->addListener([this] { onFocusChanged(); });
    registerCell();
  }
  void didUpdateWidget(const CellField& old) override {
    const auto& o = widget().options();
    // The registry files a cell under node, row and column. If any of them changed, the old entry
    // has to go before the new one is made, or it would keep pointing at this focus node.
    if (old.options().nodeId != o.nodeId || old.options().row != o.row || old.options().column != o.column) {
      SheetContentEditionTableFocusRegistry::instance().unregisterCell(old.options().nodeId, old.options().row,
                                                                       old.options().column, _focus.get());
    }
    registerCell();  // the commit action follows the latest widget
    // The text of a focused cell is left alone, since setting it could disturb the caret. An
    // unfocused cell takes over outside changes such as an undo, and equal text is not set again.
    if (!_focus->hasFocus() && _controller.text() != o.text) _controller.setText(o.text);
  }
  void dispose() override {
    const auto& o = widget().options();
    // The cell leaves the registry and drops its listener before the focus node is disposed, so
    // neither is left with a disposed node.
    SheetContentEditionTableFocusRegistry::instance().unregisterCell(o.nodeId, o.row, o.column, _focus.get());
    _focus->removeListener(_focusListener);
    _focus->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const bool header = o.row == 0;
    const auto style = header ? SheetContentTableLayout::headerTextStyle(context)
                              : SheetContentTableLayout::bodyTextStyle(context);
    tk::WidgetPtr content;
    // Text with math is shown rendered while the cell is unfocused. With focus the plain field is
    // kept, so typing a formula does not swap the field out under the caret.
    if (sheetContentEditionTextContainsMath(o.text) && !_focus->hasFocus()) {
      content = sheetContentEditionWrapReadOnlyTextComponent(nullptr, o.text, true, style);
    } else {
      auto onChanged = o.onChanged;
      tk::TextFieldOptions field;
      field.controller = &_controller;
      field.focusNode = _focus.get();
      field.keyboardType = tk::TextInputType::multiline;
      field.minLines = 1;
      // No upper limit: the cell grows with its lines instead of scrolling inside.
      field.maxLines = std::nullopt;
      field.style = style;
      field.onChanged = [onChanged](const std::string& text) {
        if (onChanged) onChanged(text);
      };
      field.decoration.hintText =
          tk::tr(context, header ? "sheet_content_edition_table_header_placeholder"
                                 : "sheet_content_edition_table_cell_placeholder");
      field.decoration.hintStyle = SheetContentTableLayout::hintTextStyle(context);
      content = tk::TextField(std::move(field));
    }
    return tk::Box({.constraints = tk::BoxConstraints{.minHeight = 44}, .padding = tk::EdgeInsets::symmetric(12, 10)},
                   content);
  }

 private:
  void registerCell() {
    const auto& o = widget().options();
    // The registry may call the commit after this state is gone. Locking the weak pointer first
    // proves that `this` is still valid and keeps it so during the call; mounted() then rules out
    // a disposed state.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    SheetContentEditionTableFocusRegistry::instance().registerCell(
        {.row = o.row, .column = o.column, .focusNode = _focus, .commit = [weak, this] {
           if (auto self = weak.lock(); self && mounted() && widget().options().onCommit) widget().options().onCommit();
         }},
        o.nodeId);
  }
  void onFocusChanged() {
    if (!mounted()) return;
    const auto& o = widget().options();
    // Gaining focus clears the editor's own selection, so that the document and the cell do not
    // both show one. Losing focus is the moment at which the typed text reaches the node.
    if (_focus->hasFocus()) {
      if (auto editor = o.editor.lock()) sheetContentEditionClearEditorSelection(*editor);
    } else if (o.onCommit) {
      o.onCommit();
    }
    // build() chooses between field and rendered math by focus, so a focus change needs a rebuild
    // even when the text is the same.
    setState();
  }

  tk::TextEditingController _controller;
  std::shared_ptr<tk::FocusNode> _focus = std::make_shared<tk::FocusNode>("sheetTableCell");
  tk::ChangeNotifier::ListenerId _focusListener = 0;
};

std::shared_ptr<tk::StateBase> CellField::createState() const { return std::make_shared<CellFieldState>(); }

tk::WidgetPtr structureButton(tk::BuildContext& context, const std::string& icon, const std::string& labelKey,
                              tk::VoidCallback onTap) {
  const auto color = CustomTokens::layoutSurfaceInvert(context);
  return tk::GestureDetector(
      {.onTap = std::move(onTap)},
      tk::Box({.padding = tk::EdgeInsets::symmetric(12, 8),
               .color = CustomTokens::layoutSurfaceMedium(context),
               .borderRadius = tk::BorderRadius::circular(8)},
              tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                      {tk::Icon(icon, {.size = 16, .color = color}), tk::SizedBox({.width = 6}),
                       tk::Text(tk::tr(context, labelKey),
                                CustomTextStyles::body({.color = color, .fontSize = BodyFontSizeHelper::S_medium}))})));
}

// Owns the working rows. They can be ahead of the node between a keystroke and the next commit.
class TableState final : public tk::State<SheetContentEditionTable> {
 protected:
  void initState() override { _rows = widget().options().rows; }
  void didUpdateWidget(const SheetContentEditionTable&) override {
    // While a cell has focus the typed rows lead; otherwise the node's (an undo).
    if (!tableHasFocus(widget().options().nodeId) && widget().options().rows != _rows) _rows = widget().options().rows;
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto columns = columnCount(_rows);
    if (_rows.empty() || columns == 0) return tk::SizedBox({});
    const auto& o = widget().options();
    // The padding is for drawing only and makes every [r][c] below valid. `_rows` keeps its uneven
    // rows, so showing a table does not alter its node.
    Rows normalized;
    for (const auto& row : _rows) normalized.push_back(normalizeRow(row, columns));
    const auto widths = SheetContentTableLayout::columnWidthsForRows(context, normalized);
    const auto border = tk::BorderSide{SheetContentTableLayout::borderColor(context), 1};
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    // The handlers below capture `this` without owning it, so each asks alive() first. The weak
    // pointer is tested before mounted(), which must not be called on a destroyed state.
    const auto alive = [weak, this] {
      auto self = weak.lock();
      return self && mounted();
    };
    std::vector<tk::WidgetPtr> gridRows;
    for (std::size_t r = 0; r < normalized.size(); ++r) {
      std::vector<tk::WidgetPtr> cells;
      for (std::size_t c = 0; c < columns; ++c) {
        const int row = static_cast<int>(r);
        const int column = static_cast<int>(c);
        // Cells draw only the lines between them, as the outer frame belongs to the decoration:
        // with 3 columns, columns 0 and 1 get a right line and column 2 none.
        cells.push_back(tk::Box(
            {.width = c < widths.size() ? std::optional<double>(widths[c]) : std::nullopt,
             .color = r == 0 ? std::optional<tk::Color>(CustomTokens::layoutSurfaceMedium(context)) : std::nullopt,
             .border = tk::Border{.right = c + 1 < columns ? std::optional<tk::BorderSide>(border) : std::nullopt,
                                  .bottom = r + 1 < normalized.size() ? std::optional<tk::BorderSide>(border)
                                                                      : std::nullopt}},
            CellField({.nodeId = o.nodeId,
                       .row = row,
                       .column = column,
                       .text = normalized[r][c],
                       .onChanged = [alive, this, row, column](const std::string& text) {
                         if (alive()) onCellChanged(row, column, text);
                       },
                       .onCommit = [alive, this] {
                         if (alive()) persistRows();
                       },
                       .editor = o.editor},
                      tk::ValueKey(o.nodeId + "-" + std::to_string(r) + "-" + std::to_string(c)))));
      }
      gridRows.push_back(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::stretch}, std::move(cells)));
    }
    std::vector<tk::WidgetPtr> controls;
    if (tableHasFocus(o.nodeId)) {
      controls.push_back(structureButton(context, "check", "sheet_content_edition_table_exit_editing", [alive, this] {
        if (alive()) sheetContentEditionExitTableEditing(widget().options().editorFocusNode, widget().options().nodeId);
      }));
    }
    // The buttons sit inside the tap region, so adding a row or column does not count as a tap
    // outside and leaves the cell's editing on.
    controls.push_back(structureButton(context, "plus", "sheet_content_edition_table_add_row", [alive, this] {
      if (alive()) addRow();
    }));
    controls.push_back(structureButton(context, "plus", "sheet_content_edition_table_add_column", [alive, this] {
      if (alive()) addColumn();
    }));
    auto decoration = SheetContentTableLayout::tableDecoration(context);
    decoration.border = tk::Border::all(border.color, 1);
    decoration.borderRadius = tk::BorderRadius::circular(8);
    // Clips the square corners of the cells, including the filled header row, to the rounded
    // frame.
    decoration.clip = tk::ClipBehavior::antiAlias;
    // A tap outside the table (and the toolbar) ends its cells' editing,
    // which writes them into the node.
    auto table = tk::TapRegion(
        {.groupId = SheetContentEditionTable::kTapRegionGroup,
         .onTapOutside =
             [alive, this] {
               if (!alive() || !tableHasFocus(widget().options().nodeId)) return;
               sheetContentEditionExitTableEditing(widget().options().editorFocusNode, widget().options().nodeId);
             }},
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                   {tk::SingleChildScrollView({.scrollDirection = tk::Axis::horizontal},
                                              tk::Box(decoration, tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                                                                             std::move(gridRows)))),
                    tk::SizedBox({.height = 8}), tk::Wrap({.spacing = 8, .runSpacing = 8}, std::move(controls))}));
    // The strip lies outside the tap region. A tap on it while a cell is edited therefore also
    // ends that editing through onTapOutside.
    return tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
        {std::move(table),
         // The strip under the table sends the caret below it.
         tk::GestureDetector({.onTap =
                                  [alive, this] {
                                    if (!alive()) return;
                                    if (auto editor = widget().options().editor.lock()) {
                                      sheetContentEditionFocusEditorAfterTableNode(
                                          *editor, widget().options().editorFocusNode, widget().options().nodeId);
                                    }
                                  },
                              .behavior = tk::HitTestBehavior::translucent},
                             tk::SizedBox({.height = 24}))});
  }

 private:
  void onCellChanged(int row, int column, const std::string& text) {
    // A handler can outlive the row it was built for, for instance when an undo has shortened the
    // table; such an edit is dropped.
    if (row < 0 || static_cast<std::size_t>(row) >= _rows.size()) return;
    auto& cells = _rows[row];
    // The edited cell may exist only as padding. Typing in column 2 of a row with one cell grows
    // that row to 3, with an empty cell in between.
    if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1);
    cells[column] = text;
    // Rebuilds so that the column widths are worked out from the new text. The node is not touched
    // here, which keeps single keystrokes from becoming document edits.
    setState();
  }
  void persistRows() {
    const auto editor = widget().options().editor.lock();
    if (!editor) return;
    // The node is looked up afresh by id, as it may have been deleted or replaced by another kind
    // since the last build; in both cases the cast gives null and nothing is written.
    const auto node =
        std::dynamic_pointer_cast<const SheetContentTableNode>(editor->document().nodeById(widget().options().nodeId));
    // Leaving a cell without a change ends here, so it causes no edit in the document.
    if (!node || node->rows() == _rows) return;
    editor->execute(tk::editor::requests::ReplaceNode{node->id(), node->copyWithRows(_rows)});
  }
  void addRow() {
    // The new row gets one empty string per column, 3 for a table 3 wide. It is persisted at once,
    // together with any typed text not yet committed, because no loss of focus need follow.
    _rows.emplace_back(columnCount(_rows));
    setState();
    persistRows();
  }
  void addColumn() {
    // Each row grows by one cell, so uneven rows stay uneven: 3 and 2 cells become 4 and 3, and
    // build() pads the second to 4.
    for (auto& row : _rows) row.emplace_back();
    setState();
    persistRows();
  }

  Rows _rows;
};

}  // namespace sheet_content_edition_table_detail

std::shared_ptr<tk::StateBase> SheetContentEditionTable::createState() const {
  return std::make_shared<sheet_content_edition_table_detail::TableState>();
}

}  // namespace quorvel
