/*
 * Turns one Markdown string into a flat, indexed list of widgets. The constructor does the cutting
 * and parsing and records an entry for each rule, table and top-level text element; `count()`
 * reports the number of entries, and `item()` wraps an index in a small widget that looks its
 * entry up when built. The parsed data is filled first and then held as shared const, so an item
 * stays valid after the object that made it is gone.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block_items.hpp"

#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/detail/sheet_content_element_renderer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_table.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

// Entries refer to pieces and tables by index, not by pointer, because both vectors still grow
// while entries are being added.
struct SheetContentMarkdownBlockItems::Parsed {
  struct Entry {
    SheetContentMarkdownBlockSegmentKind kind = SheetContentMarkdownBlockSegmentKind::text;
    std::size_t piece = 0;    // text: which parsed piece; table: which segment
    std::size_t element = 0;  // text: the element within the piece
    int h2sBefore = 0;        // text: level-2 titles before it in its piece
  };
  std::vector<std::vector<SheetMarkdownElement>> pieces;
  std::vector<SheetContentTableRows> tables;
  std::vector<Entry> entries;
  std::optional<FolderColor> folderColor;
  std::shared_ptr<SheetContentSheetImageUrlResolver> resolver;
};

namespace markdown_block_items_detail {

using Parsed = SheetContentMarkdownBlockItems::Parsed;

class Item final : public tk::StatelessWidget {
 public:
  Item(std::shared_ptr<const Parsed> parsed, std::size_t index) : _parsed(std::move(parsed)), _index(index) {}

  tk::WidgetPtr build(tk::BuildContext& context) const override {
    using Kind = SheetContentMarkdownBlockSegmentKind;
    // A reference is enough here: `_parsed` is const and kept alive by this widget.
    const auto& entry = _parsed->entries[_index];
    switch (entry.kind) {
      case Kind::horizontalRule: return SheetContentHorizontalRule();
      case Kind::table:
        return tk::Padding(tk::EdgeInsets::only(0, sheet_content_render::kTableSpaceAbove, 0,
                                                sheet_content_render::kTableSpaceBelow),
                           SheetContentReadTable(_parsed->tables[entry.piece]));
      case Kind::text: break;
    }
    sheet_content_render::RenderSettings settings;
    // Styles are looked up at build time, not in the constructor, because they need the context
    // the item is drawn in.
    settings.styles = SheetContentReadMarkdownStyles::styleSheet(context, _parsed->folderColor);
    settings.folderColor = _parsed->folderColor;
    settings.resolver = _parsed->resolver;
    settings.parserOptions = sheetContentReadMarkdownExtensionSet();
    sheet_content_render::ElementRenderer renderer(context, std::move(settings));
    // This renderer sees a single element, so the count of earlier titles is passed in; otherwise
    // numbering would restart with each item.
    auto drawn = renderer.element(_parsed->pieces[entry.piece][entry.element], entry.h2sBefore);
    // An element that draws nothing still has an index, so it needs an empty widget in its place.
    return drawn ? drawn : tk::SizedBox::shrink();
  }

 private:
  std::shared_ptr<const Parsed> _parsed;
  std::size_t _index;
};

}  // namespace markdown_block_items_detail

SheetContentMarkdownBlockItems::SheetContentMarkdownBlockItems(std::string_view content,
                                                               std::optional<FolderColor> folderColor,
                                                               std::shared_ptr<SheetContentSheetImageUrlResolver> resolver) {
  using Kind = SheetContentMarkdownBlockSegmentKind;
  auto parsed = std::make_shared<Parsed>();
  parsed->folderColor = folderColor;
  parsed->resolver = std::move(resolver);
  const auto options = sheetContentReadMarkdownExtensionSet();
  for (auto& segment : splitMarkdownBlockSegments(content)) {
    switch (segment.kind) {
      case Kind::horizontalRule: parsed->entries.push_back({Kind::horizontalRule}); break;
      case Kind::table:
        // The index is read before the push below, so it is the position the table is about to
        // take.
        parsed->entries.push_back({Kind::table, parsed->tables.size()});
        parsed->tables.push_back(std::move(segment.rows));
        break;
      case Kind::text: {
        // Blank text adds neither a piece nor an entry, so it leaves no empty item in the list.
        if (sheet_content_text::isBlank(segment.text)) break;
        const auto piece = parsed->pieces.size();
        parsed->pieces.push_back(SheetMarkdownParser::parse(sheetContentMarkdownForReadView(segment.text), options));
        int h2s = 0;
        // The reference holds through the loop because `pieces` grows only once per segment,
        // before this point.
        const auto& elements = parsed->pieces.back();
        for (std::size_t i = 0; i < elements.size(); ++i) {
          parsed->entries.push_back({Kind::text, piece, i, h2s});
          // Counted after the push, so a title's entry excludes itself: elements tagged h2, p, h2
          // get 0, 1, 1.
          if (elements[i].tag == "h2") ++h2s;
        }
        break;
      }
    }
  }
  _parsed = std::move(parsed);
}

int SheetContentMarkdownBlockItems::count() const noexcept { return static_cast<int>(_parsed->entries.size()); }

// The index is not checked here; a negative one would wrap to a huge value in the cast.
tk::WidgetPtr SheetContentMarkdownBlockItems::item(int index) const {
  return markdown_block_items_detail::Item(_parsed, static_cast<std::size_t>(index));
}

}  // namespace quorvel
