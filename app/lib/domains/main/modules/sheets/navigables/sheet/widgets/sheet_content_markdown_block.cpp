/*
 * Splits a piece of sheet Markdown into text, rules and tables and builds one widget for each
 * segment, in source order. Text goes through the read-view conversion before it reaches the
 * Markdown body, along with the folder colour and the image resolver. Tables and rules have their
 * own widgets, so they skip that conversion.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/detail/sheet_content_element_renderer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_body.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_table.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentMarkdownBlock::build(tk::BuildContext&) const {
  using Kind = SheetContentMarkdownBlockSegmentKind;
  const auto segments = splitMarkdownBlockSegments(_content);
  // Text without rules or tables is the simple case and needs no column around it. The blank check
  // below doesn't apply here, so even blank text goes to the Markdown body.
  if (segments.size() == 1 && segments.front().kind == Kind::text) {
    return SheetContentMarkdownBody(sheetContentMarkdownForReadView(segments.front().text), _folderColor, _resolver);
  }
  tk::WidgetList children;
  children.reserve(segments.size());
  // Text, a rule and more text give three children; no segments at all give an empty column.
  for (const auto& segment : segments) {
    switch (segment.kind) {
      case Kind::horizontalRule: children.push_back(SheetContentHorizontalRule()); break;
      case Kind::table:
        // The space around a table is added here from the element renderer's constants, so it
        // stays in step with the tables that use them there.
        children.push_back(tk::Padding(tk::EdgeInsets::only(0, sheet_content_render::kTableSpaceAbove, 0,
                                                            sheet_content_render::kTableSpaceBelow),
                                       SheetContentReadTable(segment.rows)));
        break;
      case Kind::text:
        // Blank text, such as empty lines between a rule and a table, would otherwise become a
        // Markdown body with nothing to show. An empty box takes its place, which keeps one child
        // per segment.
        if (sheet_content_text::isBlank(segment.text)) {
          children.push_back(tk::SizedBox::shrink());
        } else {
          children.push_back(
              SheetContentMarkdownBody(sheetContentMarkdownForReadView(segment.text), _folderColor, _resolver));
        }
        break;
    }
  }
  // The minimum main size keeps the column as high as its segments, so it can be stacked in the
  // sheet's outer column.
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(children));
}

}  // namespace quorvel
