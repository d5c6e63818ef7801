/*
 * Draws a quiz level's badge as a stack of layers chosen by status and sized by one row of
 * measurements. The build method fetches the metrics for the size and the tones for the folder
 * colour, then adds the background, the ringed disc with its check, and the star, from bottom to
 * top. Colours that depend on the status come from bgColor and checkColor, which read the same
 * tone table.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

namespace {

// Indexed by the numeric value of FolderColor, so the rows must keep that enum's order. Within a
// row the order is that of FolderTones: disc, ring, swatch, dark.
constexpr std::array<FolderTones, 6> kQuizBadgeTones{{
    {tk::Color(0xFFC1A6FF), tk::Color(0xFFDDCEFF), tk::Color(0xFFCBB4FF), tk::Color(0xFF371584)},
    {tk::Color(0xFF7BE894), tk::Color(0xFFABF5BC), tk::Color(0xFF96ECAA), tk::Color(0xFF0C561D)},
    {tk::Color(0xFFF8D255), tk::Color(0xFFFFE796), tk::Color(0xFFFBCD75), tk::Color(0xFF5D4805)},
    {tk::Color(0xFF97C0FF), tk::Color(0xFFCBD8FF), tk::Color(0xFFB9D5FF), tk::Color(0xFF072A60)},
    {tk::Color(0xFFFEA6FF), tk::Color(0xFFFED3FF), tk::Color(0xFFFEBDFF), tk::Color(0xFF59065A)},
    {tk::Color(0xFFFFA360), tk::Color(0xFFFFC092), tk::Color(0xFFFFB077), tk::Color(0xFF5C2A06)},
}};

}  // namespace

// The index is not checked: a colour whose value is 6 or more would read past the table, so a new
// colour needs its row first.
FolderTones QuizBadge::tones(FolderColor color) { return kQuizBadgeTones[static_cast<std::size_t>(color)]; }

// The values follow the field order of Metrics. For medium that is a 30 wide badge, an 18 wide
// disc, ring 1, shadow 3, check 9, and a star of 8 placed at 5. The status matters for the small
// size alone.
QuizBadge::Metrics QuizBadge::metrics(QuizBadgeSize size, QuizBadgeStatus status) {
  switch (size) {
    case QuizBadgeSize::small:
      // The small expert badge's ring is thicker so it still reads at 23 points.
      return {23, 14, status == QuizBadgeStatus::expert ? 2.5 : 0.75, 7.5, 7, 6, 4};
    case QuizBadgeSize::medium: return {30, 18, 1, 3, 9, 8, 5};
    case QuizBadgeSize::mediumLarge: return {40, 23, 1.25, 5, 11, 10, 7};
    case QuizBadgeSize::large: return {76, 46, 2.5, 7.5, 22, 20, 13};
  }
  // Reached by a value outside the enumerators; gives the small measurements with the thin ring,
  // whatever the status.
  return {23, 14, 0.75, 7.5, 7, 6, 4};
}

tk::Color QuizBadge::bgColor(tk::BuildContext& context) const {
  switch (_options.status) {
    case QuizBadgeStatus::empty: return CustomTokens::layoutSurfaceNormal(context);
    case QuizBadgeStatus::master: return tones(_options.folderColor).swatch;
    case QuizBadgeStatus::expert: return tones(_options.folderColor).dark;
  }
  return CustomTokens::layoutSurfaceNormal(context);
}

// On an expert badge the check takes the same dark tone as the background, so it looks cut out of
// the disc. An empty badge gets a colour here too, but build draws no check for it.
tk::Color QuizBadge::checkColor(tk::BuildContext& context) const {
  return _options.status == QuizBadgeStatus::expert ? tones(_options.folderColor).dark
                                                     : CustomTokens::layoutSurfaceWhite(context);
}

tk::WidgetPtr QuizBadge::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const Metrics m = metrics(o.size, o.status);
  const FolderTones t = tones(o.folderColor);
  tk::WidgetList layers;
  layers.push_back(tk::SvgPicture::asset(
      CustomImages::iconBadgeBkg(),
      {.width = m.badgeWidth, .height = m.badgeWidth, .color = bgColor(context), .fit = tk::BoxFit::cover}));
  if (o.status != QuizBadgeStatus::empty) {
    // The ring is drawn inside the disc's diameter.
    layers.push_back(tk::Box(
        {.width = m.discDiameter,
         .height = m.discDiameter,
         .color = t.disc,
         .border = tk::Border::all(t.ring, m.ringWidth),
         .shadows = {tk::BoxShadow{.color = tk::Color(0x29000000), .offset = {0, m.shadow}, .blurRadius = m.shadow}},
         .shape = tk::BoxShape::circle,
         .alignment = tk::Alignment::center()},
        tk::SvgPicture::asset(CustomImages::iconCheckRounded(),
                              {.width = m.checkWidth, .height = m.checkWidth, .color = checkColor(context)})));
  }
  // The offset counts from the badge's top left corner. At the large size the centred disc spans
  // 15 to 61 of 76 and the star 13 to 33, so the star covers the disc's upper left edge and must
  // be added after it.
  if (o.status == QuizBadgeStatus::expert) {
    layers.push_back(tk::Positioned(
        {.left = m.starOffset, .top = m.starOffset},
        tk::Box({.shadows = {tk::BoxShadow{.color = tk::Color(0x28000000), .offset = {0, 2}, .blurRadius = 4}},
                 .shape = tk::BoxShape::circle},
                tk::SvgPicture::asset(CustomImages::iconStarFull(), {.width = m.starWidth, .height = m.starWidth}))));
  }
  // The box fixes the layout size at the badge's width, while the unclipped stack lets shadows
  // paint beyond it.
  return tk::SizedBox({.width = m.badgeWidth, .height = m.badgeWidth},
                      tk::Stack({.alignment = tk::Alignment::center(), .clip = tk::ClipBehavior::none}, std::move(layers)));
}

}  // namespace quorvel
