// Inline markup, typewriter, tags and labels, loaders.
#include <limits>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/ui/components/blocks/custom_rich_text.hpp"
#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"
#include "app/lib/domains/shared/ui/components/blocks/scan_info_label.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/lib/domains/shared/ui/components/blocks/typewriter_text.hpp"
#include "app/lib/domains/shared/ui/components/loaders/lines_loader.hpp"
#include "app/lib/domains/shared/ui/components/loaders/point.hpp"
#include "app/lib/domains/shared/ui/components/loaders/points_loader.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel::gallery {

namespace {

// Holds the text to a fixed box, 358 by 120 unless the caller gives other sizes, so the rich text
// is laid out against known limits and not against the whole page.
tk::WidgetPtr richTextEntry(CustomRichTextOptions options, double width = 358, double height = 120) {
  return tk::Center(tk::SizedBox({.width = width, .height = height}, CustomRichText(std::move(options))));
}

}  // namespace

GalleryEntries textEntries() {
  // An infinite width asks for all the room there is, so the lines that use it end where their
  // parent does.
  const double fullWidth = std::numeric_limits<double>::infinity();
  // Valid markup stands beside text that only looks like it: a bold tag, which the entry calls
  // unknown, and [Highlight], which differs from the real tag by its capital. The typewriter
  // sample ends in one character of four UTF-8 bytes, so typing byte by byte would show a broken
  // character on the way.
  return {
      {"CustomRichText/plain", [] { return richTextEntry({.text = "Your sheets, ready to study"}); }},
      {"CustomRichText/highlight",
       [] { return richTextEntry({.text = "Study [highlight]smarter[/highlight], not longer"}); }},
      {"CustomRichText/highlightColor",
       [] {
         // Uses the same text as the highlight entry, so that the two pages differ only in the
         // colour of the marked word.
         return richTextEntry(
             {.text = "Study [highlight]smarter[/highlight], not longer", .highlightColor = tk::Color(0xFF7BE894)});
       }},
      {"CustomRichText/gradient", [] { return richTextEntry({.text = "Meet your [gradient]coach[/gradient] today"}); }},
      {"CustomRichText/unknownTag", [] { return richTextEntry({.text = "A [bold]plain[/bold] word"}); }},
      {"CustomRichText/literalBrackets",
       [] { return richTextEntry({.text = "[Highlight]not a tag[/highlight] and a lone ["}); }},
      {"CustomRichText/shrunk",
       [] {
         // Passes 200 by 60 in place of the default box, too small for this headline at its normal
         // size. The end of the text is highlighted, so the marked part has to shrink with the
         // rest.
         return richTextEntry({.text = "A much longer headline that has to shrink to fit its small box "
                                       "[highlight]all the way[/highlight] down to twelve"},
                              200, 60);
       }},
      {"TypewriterText/typing",
       [] { return tk::Center(TypewriterText({.text = "Photosynthesis \xF0\x9F\x8C\xB1", .onComplete = [] {}})); }},
      {"TypewriterText/empty", [] { return tk::Center(TypewriterText({.text = "", .onComplete = [] {}})); }},
      {"Tag/default", [] { return tk::Center(Tag({.text = "New", .insets = tk::EdgeInsets::symmetric(8, 2)})); }},
      {"Tag/colored",
       [] {
         // Sets border, background and text colours together, while the default entry leaves all
         // three to the tag.
         return tk::Center(Tag({.text = "Acquired",
                                .insets = tk::EdgeInsets::symmetric(10, 4),
                                .borderColor = tk::Color(0xFFC1A6FF),
                                .backgroundColor = tk::Color(0xFFDDCEFF),
                                .textColor = tk::Color(0xFF371584)}));
       }},
      {"KeywordChipBadge/default", [] { return tk::Center(KeywordChipBadge("Photosynthesis")); }},
      {"ScanInfoLabel/default",
       [] {
         // The coloured box comes first in the stack and so lies behind the label, which gives the
         // label a background to be judged against.
         return tk::Stack({tk::Box({.color = tk::Color(0xFF4A7A9C)}),
                           tk::Center(ScanInfoLabel({.text = "Frame the page", .minWidth = 220, .maxWidth = 320}))});
       }},
      {"ScanInfoLabel/maxBelowMin",
       [] {
         // The maximum of 100 is below the minimum of 220, so no width can satisfy both. The page
         // shows which of the two the label follows.
         return tk::Stack({tk::Box({.color = tk::Color(0xFF4A7A9C)}),
                           tk::Center(ScanInfoLabel({.text = "Frame the page", .minWidth = 220, .maxWidth = 100}))});
       }},
      {"ScanInfoLabel/longText",
       [] {
         // The bounds leave just 40 between narrowest and widest, so this long message cannot be
         // shown by widening the label alone.
         return tk::Stack({tk::Box({.color = tk::Color(0xFF4A7A9C)}),
                           tk::Center(ScanInfoLabel({.text = "Hold the phone above the whole page and keep it still",
                                                     .minWidth = 220,
                                                     .maxWidth = 260}))});
       }},
      {"LinesLoader/default",
       [fullWidth] {
         // Shaped like a title over a paragraph: a tall first line with a wider gap of 16, two
         // lines of full width and a shorter last one. The last line sets no bottom margin, as
         // nothing follows it. fullWidth is captured by value because the local is gone when the
         // builder runs.
         return tk::Padding(tk::EdgeInsets::all(16),
                            LinesLoader({.items = {{.height = 28, .width = 220, .radius = 8, .bottomMargin = 16},
                                                   {.height = 14, .width = fullWidth, .radius = 4, .bottomMargin = 8},
                                                   {.height = 14, .width = fullWidth, .radius = 4, .bottomMargin = 8},
                                                   {.height = 14, .width = 180, .radius = 4}}}));
       }},
      {"LinesLoader/colors",
       [] {
         // Replaces both the base and the highlight colour, which the default entry leaves to the
         // loader. A single line is enough to compare them.
         return tk::Padding(tk::EdgeInsets::all(16), LinesLoader({.items = {{.height = 20, .width = 160, .radius = 10}},
                                                                  .baseColor = tk::Color(0xFFDDCEFF),
                                                                  .highlightColor = tk::Color(0xFFF4F2EC)}));
       }},
      {"LinesLoader/empty", [] { return tk::Center(LinesLoader({})); }},
      {"PointsLoader/default", [] { return tk::Center(PointsLoader()); }},
      {"Point/active", [] { return tk::Center(Point(true)); }},
      {"Point/inactive", [] { return tk::Center(Point(false)); }},
  };
}

}  // namespace quorvel::gallery
