// Tokens, type, layout, backgrounds.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/layout/brand_gradient_wash.hpp"
#include "app/lib/domains/shared/ui/layout/grid_pattern.hpp"
#include "app/lib/domains/shared/ui/layout/laurel_wreath.hpp"
#include "app/lib/domains/shared/ui/layout/scroll_edge_fade.hpp"
#include "app/lib/domains/shared/ui/layout/top_blur_overlay.hpp"
#include "app/lib/domains/shared/ui/theme/custom_gradients.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::gallery {

namespace {

using Token = tk::Color (*)(tk::BuildContext&);

// Pairs a label with a function and not with a colour, since a token only has a value once it is
// asked with the context of a theme.
struct NamedToken {
  // Points to a string literal, which lives as long as the program, so nothing has to be freed.
  const char* name;
  // A plain function pointer, so only tokens that take just a BuildContext& and return a colour
  // fit here.
  Token token;
};

// The table is built on the first call and then shared, so the returned reference stays valid. The
// order of the rows is the order of the swatches, and a new token shows up only once it has a row
// here.
const std::vector<NamedToken>& galleryTokens() {
  static const std::vector<NamedToken> tokens{
      {"layoutNormal", &CustomTokens::layoutNormal},
      {"layoutDeep", &CustomTokens::layoutDeep},
      {"layoutOverlay", &CustomTokens::layoutOverlay},
      {"layoutSurfaceWhite", &CustomTokens::layoutSurfaceWhite},
      {"layoutSurfaceModerate", &CustomTokens::layoutSurfaceModerate},
      {"layoutSurfaceMedium", &CustomTokens::layoutSurfaceMedium},
      {"layoutSurfaceNormal", &CustomTokens::layoutSurfaceNormal},
      {"layoutSurfaceHigh", &CustomTokens::layoutSurfaceHigh},
      {"layoutSurfaceImportant", &CustomTokens::layoutSurfaceImportant},
      {"layoutSurfaceInvert", &CustomTokens::layoutSurfaceInvert},
      {"layoutSurfaceInvertUnaffected", &CustomTokens::layoutSurfaceInvertUnaffected},
      {"layoutSurfaceLowUnaffected", &CustomTokens::layoutSurfaceLowUnaffected},
      {"layoutSurfaceWhiteUnaffected", &CustomTokens::layoutSurfaceWhiteUnaffected},
      {"layoutOpacityMedium", &CustomTokens::layoutOpacityMedium},
      {"textNormal", &CustomTokens::textNormal},
      {"textModerate", &CustomTokens::textModerate},
      {"textLow", &CustomTokens::textLow},
      {"textLower", &CustomTokens::textLower},
      {"textNormalInvert", &CustomTokens::textNormalInvert},
      {"mainUnaffectedButton", &CustomTokens::mainUnaffectedButton},
      {"textModerateUnaffected", &CustomTokens::textModerateUnaffected},
      {"textLowUnaffected", &CustomTokens::textLowUnaffected},
      {"iconNormal", &CustomTokens::iconNormal},
      {"iconSubtle", &CustomTokens::iconSubtle},
      {"borderLower", &CustomTokens::borderLower},
      {"borderLow", &CustomTokens::borderLow},
      {"borderModerate", &CustomTokens::borderModerate},
      {"borderMedium", &CustomTokens::borderMedium},
      {"borderHigher", &CustomTokens::borderHigher},
      {"borderInvert", &CustomTokens::borderInvert},
      {"borderWhite", &CustomTokens::borderWhite},
      {"shadowSmooth", &CustomTokens::shadowSmooth},
      {"shadowIntense", &CustomTokens::shadowIntense},
      {"shadowVeryIntense", &CustomTokens::shadowVeryIntense},
      {"acquiredTag", &CustomTokens::acquiredTag},
      {"selectorQuizSelected", &CustomTokens::selectorQuizSelected},
      {"selectorQuizUnselected", &CustomTokens::selectorQuizUnselected},
      {"sheetWordEmphasizeToolbarActiveBorder", &CustomTokens::sheetWordEmphasizeToolbarActiveBorder},
      {"packBadgeContent", &CustomTokens::packBadgeContent},
      {"packBadgeHeaderBackground", &CustomTokens::packBadgeHeaderBackground},
      {"packLevelTagText", &CustomTokens::packLevelTagText},
      {"packLevelTagBackground", &CustomTokens::packLevelTagBackground},
      {"creatorBadgeFlower", &CustomTokens::creatorBadgeFlower},
      {"verifiedContentText", &CustomTokens::verifiedContentText},
      {"verifiedContentBackground", &CustomTokens::verifiedContentBackground},
  };
  return tokens;
}

// One coloured square with its token name. The context serves the border and the text; the colour
// itself arrives already resolved.
tk::WidgetPtr swatch(tk::BuildContext& context, const std::string& name, tk::Color color) {
  // With a fixed width of 170, the square of 28 and the gap of 8 leave 170 - 28 - 8 = 134 for the
  // name. Expanded holds the text to that space, and equal widths let the swatches line up in
  // columns. The border keeps a square visible when its colour is the same as the page behind it.
  return tk::SizedBox(
      {.width = 170},
      tk::Row({.spacing = 8},
              {
                  tk::Box({.width = 28,
                           .height = 28,
                           .color = color,
                           .border = tk::Border::all(CustomTokens::borderModerate(context)),
                           .borderRadius = tk::BorderRadius::circular(6)}),
                  tk::Expanded(tk::Text(name,
                                        CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                                .fontSize = BodyFontSizeHelper::XS_Medium}))),
              }));
}

// Each token is resolved inside the builder, so the swatches show the colours of the theme the
// entry is placed in.
tk::WidgetPtr tokenSwatches() {
  return tk::Builder([](tk::BuildContext& context) -> tk::WidgetPtr {
    tk::WidgetList swatches;
    // t.token(context) calls the stored function pointer, which turns a row of the table into an
    // actual colour.
    for (const auto& t : galleryTokens()) swatches.push_back(swatch(context, t.name, t.token(context)));
    // This token takes no context, so it does not match the Token signature and cannot be a row in
    // the table. It is added by hand and therefore comes last.
    swatches.push_back(swatch(context, "revisionStrongHighlightBackground",
                              CustomTokens::revisionStrongHighlightBackground()));
    // Wrap starts a new line when the next swatch no longer fits, so the number of columns follows
    // the available width.
    return tk::Wrap({.spacing = 8, .runSpacing = 8}, std::move(swatches));
  });
}

// One sample line per level, in the page's text colour.
template <class Level, class Style>
tk::WidgetPtr styleSamples(std::vector<Level> levels, Style style) {
  // The builder runs after styleSamples has returned, so it has to own the levels and the style
  // function; a reference to the parameters would dangle.
  return tk::Builder([levels = std::move(levels), style](tk::BuildContext& context) -> tk::WidgetPtr {
    tk::WidgetList lines;
    for (Level level : levels) {
      // Each line is set in the style it stands for, with toString(level) as its text. A new kind
      // of level therefore needs a toString overload as well as a style function taking a colour
      // and a level.
      lines.push_back(tk::Text(toString(level), style(CustomTokens::textNormal(context), level)));
    }
    // Aligned to the start so that lines of different lengths share one edge and their sizes are
    // easy to compare.
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 8}, std::move(lines));
  });
}

// The levels are listed by hand, so a level added to the enum is not shown until it is added here
// too.
tk::WidgetPtr bodyStyles() {
  using B = BodyFontSizeHelper;
  // B has to be given explicitly, because a level type cannot be deduced from a braced list; the
  // type of the lambda is deduced.
  return styleSamples<B>({B::L_medium, B::L_bold, B::M_bold, B::M_regular, B::S_medium, B::S_semi_bold, B::XS_Medium,
                          B::XS_bold},
                         [](tk::Color color, B level) {
                           // Adapts the options struct that body() takes to the plain (colour,
                           // level) call made by styleSamples.
                           return CustomTextStyles::body({.color = color, .fontSize = level});
                         });
}

// The title counterpart of bodyStyles, ordered by level number and, within a level, from the
// heavier to the lighter weight.
tk::WidgetPtr titleStyles() {
  using T = TitleFontSizeHelper;
  return styleSamples<T>({T::level1_bold, T::level1_regular, T::level2_extrabold, T::level2_regular,
                          T::level3_extrabold, T::level3_semibold, T::level3_regular, T::level4_bold,
                          T::level5_extrabold},
                         [](tk::Color color, T level) {
                           // Only the colour and the level are set, so all other title options
                           // show their defaults.
                           return CustomTextStyles::title({.color = color, .fontSize = level});
                         });
}

// Same scheme again, but revisionNote() takes the colour and level directly and needs no options
// struct.
tk::WidgetPtr revisionNoteStyles() {
  using R = RevisionNoteFontSizeHelper;
  return styleSamples<R>({R::h2, R::h3, R::paragraph, R::chapter},
                         [](tk::Color color, R level) { return CustomTextStyles::revisionNote(color, level); });
}

// Shared by the bottom, center and centerFixedHeight entries, so changing it alters all three; the
// vertical entry has a factor of its own.
constexpr double kGridRatio = 0.5410628019323671;
// Line colour of the bottom and vertical entries. The two centred ones use a different colour.
constexpr tk::Color kGridLine{0x9EE5E1D2};

// Text behind an overlay, so the overlay has something to act on.
tk::WidgetPtr busyPage() {
  // A builder, because both the row colours and the text colour are theme tokens.
  return tk::Builder([](tk::BuildContext& context) -> tk::WidgetPtr {
    tk::WidgetList rows;
    // Eight rows of 28 make 8 * 28 = 224, which is exactly the height overlayFrame gives the page.
    // Change the count, the row height and that number together.
    for (int i = 0; i < 8; ++i) {
      // Even indexes take the medium surface and odd ones the high surface, so an overlay crosses
      // visible edges. The label is one higher than the index: i = 0 gives "Chapter 1" and i = 7
      // gives "Chapter 8".
      rows.push_back(tk::Box({.height = 28,
                              .color = i % 2 == 0 ? CustomTokens::layoutSurfaceMedium(context)
                                                  : CustomTokens::layoutSurfaceHigh(context)},
                             tk::Text("Chapter " + std::to_string(i + 1),
                                      CustomTextStyles::body({.color = CustomTokens::textNormal(context)}))));
    }
    // Stretched so that each row's colour reaches across the full width under the overlay.
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch}, std::move(rows));
  });
}

// The page comes first in the stack and the overlay second, so the overlay is painted on top. The
// height of 224 fits the eight rows of busyPage without cutting one or leaving a gap.
tk::WidgetPtr overlayFrame(tk::WidgetPtr overlay) {
  return tk::SizedBox({.height = 224}, tk::Stack({busyPage(), std::move(overlay)}));
}

// As on a phone with a status bar of 47 and a home indicator of 34.
tk::WidgetPtr underStatusBar(tk::WidgetPtr child) {
  // The builder is needed to read the surrounding metrics. The child is created before this
  // wrapper but sits below it in the tree, so it is the changed MediaQuery that it finds when it
  // is built.
  return tk::Builder([child = std::move(child)](tk::BuildContext& context) -> tk::WidgetPtr {
    // The second value, 47, is the top inset and the fourth, 34, the bottom one; left and right
    // are 0. Starting from the surrounding metrics keeps the screen size and text scale as they
    // were.
    return tk::MediaQuery(tk::MediaQuery::of(context).withSafeArea({0, 47, 0, 34}), child);
  });
}

// An empty optional is passed on as it is, which leaves the colour to LaurelWreath; this is what
// tells the default entry from the coloured one.
tk::WidgetPtr laurel(std::optional<tk::Color> color) {
  return tk::Center(LaurelWreath(
      {color}, tk::Builder([](tk::BuildContext& context) -> tk::WidgetPtr {
        // The minimum main size keeps the column as tall as its two lines, so the wreath is laid
        // out around the text and not around all the height on offer.
        return tk::Column(
            {.mainAxisSize = tk::MainAxisSize::min},
            {tk::Text("4.8", CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                      .fontSize = TitleFontSizeHelper::level2_extrabold})),
             tk::Text("Rating", CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                           .fontSize = BodyFontSizeHelper::S_medium}))});
      })));
}

}  // namespace

// None of these closures captures anything: each makes its widget from scratch when called, and
// the colours that depend on the theme are looked up later still, inside the builders.
GalleryEntries foundationEntries() {
  return {
      {"CustomTokens/swatches", [] { return tokenSwatches(); }},
      {"CustomTextStyles/body", [] { return bodyStyles(); }},
      {"CustomTextStyles/title", [] { return titleStyles(); }},
      {"CustomTextStyles/revisionNote", [] { return revisionNoteStyles(); }},
      {"CustomGradients/customAlignment",
       [] {
         // The three stops go with the three colours in order, so the middle colour sits at 0.3
         // and not halfway. The first box shows this gradient as it is, the second the same one
         // run through customAlignment from top to bottom, so only the direction should differ.
         const tk::LinearGradient leftToRight{.colors = {0xFFC1A6FF, 0xFFFBCD75, 0xFF96ECAA}, .stops = {0, 0.3, 1}};
         return tk::Row({.spacing = 12},
                        {tk::Box({.width = 120, .height = 80, .gradient = leftToRight}),
                         tk::Box({.width = 120,
                                  .height = 80,
                                  .gradient = CustomGradients::customAlignment(leftToRight, tk::Alignment::topCenter(),
                                                                               tk::Alignment::bottomCenter())})});
       }},
      {"AppPageColumn/default",
       [] {
         // The outer height of 80 matches the box inside, and the fill colour makes the width that
         // the column gives its child visible.
         return tk::SizedBox({.height = 80}, tk::Builder([](tk::BuildContext& context) -> tk::WidgetPtr {
                               return AppPageColumn(tk::Box({.height = 80,
                                                             .color = CustomTokens::layoutSurfaceNormal(context)}));
                             }));
       }},
      {"GridPattern/bottom",
       [] {
         // Both a height factor and a maximum are given, so the pattern can be checked in a narrow
         // and in a wide gallery.
         return GridPattern(
             {.fade = GridFade::bottom, .lineColor = kGridLine, .heightFactor = kGridRatio, .maxHeight = 340});
       }},
      {"GridPattern/vertical",
       [] {
         // Has its own factor and a larger maximum, 420 against 340, so its size is independent of
         // kGridRatio.
         return GridPattern({.fade = GridFade::vertical,
                             .lineColor = kGridLine,
                             .heightFactor = 0.6768447837150128,
                             .maxHeight = 420});
       }},
      {"GridPattern/center",
       [] {
         return GridPattern({.fade = GridFade::center,
                             .lineColor = tk::Color(0x26800080),
                             .heightFactor = kGridRatio,
                             .maxHeight = 340});
       }},
      {"GridPattern/centerFixedHeight",
       [] {
         // Repeats the settings of the center entry and adds only a height of 272, so any
         // difference between the two comes from that one option.
         return GridPattern({.fade = GridFade::center,
                             .lineColor = tk::Color(0x26800080),
                             .heightFactor = kGridRatio,
                             .maxHeight = 340,
                             .height = 272.0});
       }},
      {"BrandGradientWash/default", [] { return BrandGradientWash(); }},
      {"TopBlurOverlay/default", [] { return overlayFrame(TopBlurOverlay()); }},
      {"TopBlurOverlay/statusBar", [] { return underStatusBar(overlayFrame(TopBlurOverlay())); }},
      {"ScrollEdgeFade/top", [] { return overlayFrame(ScrollEdgeFade({.edge = ScrollEdge::top, .extent = 80})); }},
      {"ScrollEdgeFade/topWithSafeArea",
       [] {
         // includeSafeArea needs an inset to act on, and underStatusBar supplies one of 47 at the
         // top. Extent and edge are the same as in the plain top entry, so the two can be
         // compared.
         return underStatusBar(
             overlayFrame(ScrollEdgeFade({.edge = ScrollEdge::top, .extent = 80, .includeSafeArea = true})));
       }},
      {"ScrollEdgeFade/bottom",
       [] { return overlayFrame(ScrollEdgeFade({.edge = ScrollEdge::bottom, .extent = 80})); }},
      {"ScrollEdgeFade/colored",
       [] {
         // The same as the bottom entry apart from the colour, which replaces the default one.
         return overlayFrame(
             ScrollEdgeFade({.edge = ScrollEdge::bottom, .extent = 80, .color = tk::Color(0xFFC1A6FF)}));
       }},
      {"LaurelWreath/default", [] { return laurel(std::nullopt); }},
      {"LaurelWreath/colored", [] { return laurel(tk::Color(0xFFC1A6FF)); }},
  };
}

}  // namespace quorvel::gallery
