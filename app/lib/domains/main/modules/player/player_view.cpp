/*
 * Builds the full player page from the shared PlayerManager: a header with the sheet's name, the
 * illustration and a play/pause button, on a gradient chosen by the folder colour. Each manager
 * notification rebuilds the page with fresh values, and a tap on the button goes back to the
 * manager, whose next notification updates the page in turn.
 */
#include "app/lib/domains/main/modules/player/player_view.hpp"

#include "app/lib/domains/main/modules/player/player_illu.hpp"
#include "app/lib/domains/main/modules/player/player_manager.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {
constexpr tk::Color kPlayerIconColor{0xFFFBFAF8};
// Alpha is the first byte: 0x52 is 82 of 255, so this is white at about 32 %.
constexpr tk::Color kPlayerNameColor{0x52FFFFFF};
}  // namespace

// Gives the top and bottom colours of the page. The return after the switch repeats the lavanda
// pair, which is also what build asks for when no folder colour is known.
FolderGradient PlayerView::pageGradient(FolderColor color) {
  switch (color) {
    case FolderColor::lavanda: return {0xFF371584, 0xFF0D051E};
    case FolderColor::cucumber: return {0xFF0C561D, 0xFF001605};
    case FolderColor::mimosa: return {0xFF5D4805, 0xFF1B1500};
    case FolderColor::evian: return {0xFF072A60, 0xFF000917};
    case FolderColor::pinky: return {0xFF59065A, 0xFF19001A};
    case FolderColor::mandarin: return {0xFF5C2A06, 0xFF190A00};
  }
  return {0xFF371584, 0xFF0D051E};
}

tk::WidgetPtr PlayerView::build(tk::BuildContext& context) const {
  // Watching makes the page rebuild on position and duration reports too, not just on play and
  // pause, so build should stay cheap.
  PlayerManager& player = context.watch<PlayerManager>();
  const bool small = ResponsiveUtil::isLittleHeight(context);
  const FolderGradient gradient = pageGradient(player.folderColor().value_or(FolderColor::lavanda));
  // Before a track is loaded there is no sheet; the empty name keeps the header's layout the same.
  const std::string name = player.sheet() ? player.sheet()->name() : std::string();
  const bool playing = player.isPlaying();

  // Both sides of the title take the same width, a 24-unit icon plus a 32-unit gap, so the title
  // is centred in the row. A long name is cut to one line with an ellipsis.
  tk::WidgetPtr header = tk::Box(
      {.padding = tk::EdgeInsets::symmetric(0, 20)},
      tk::Row({
          tk::GestureDetector({.onTap = [&context] { tk::Navigator::of(context).pop(); },
                               .behavior = tk::HitTestBehavior::opaque},
                              tk::SvgPicture::asset(CustomImages::iconChevronDown(), {.width = 24, .height = 24, .color = kPlayerIconColor})),
          tk::SizedBox({.width = 32}),
          tk::Expanded(tk::Text(name,
                                CustomTextStyles::body({.color = kPlayerNameColor,
                                                        .fontSize = BodyFontSizeHelper::M_regular}),
                                {.textAlign = tk::TextAlign::center,
                                 .maxLines = 1,
                                 .overflow = tk::TextOverflow::ellipsis})),
          tk::SizedBox({.width = 32}),
          tk::GestureDetector({.onTap = _onMore, .behavior = tk::HitTestBehavior::opaque},
                              tk::SvgPicture::asset(CustomImages::iconMenuHorizontal(), {.width = 24, .height = 24, .color = kPlayerIconColor})),
      }));
  // `player` is app-wide and outlives the page.
  tk::WidgetPtr control = PlayPauseButton({.isPlaying = playing,
                                           .size = 64,
                                           .iconSize = 28,
                                           .borderWidth = 6,
                                           .onTap = [&player, playing] {
                                             // `playing` is captured by value, so the tap does
                                             // what the button showed when it was built. The tap
                                             // handler cannot wait, hence the spawn.
                                             tk::spawn(playing ? player.pause() : player.play());
                                           }});
  // Apart from the header and the button, the fixed heights add up to 24 + 16 + 250 + 24 + 24 =
  // 338 on a small screen and 50 + 16 + 350 + 56 + 50 = 522 otherwise.
  const double vertical = small ? 24 : 50;
  // The list view lets the page scroll where even the reduced sizes do not fit. PlayerIllu
  // receives only sizes, so it watches the manager itself for its colour and animation.
  return tk::Box(
      {.width = tk::kInfinity,
       .gradient = tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                      .end = tk::Alignment::bottomCenter(),
                                      .colors = {tk::Color(gradient.top), tk::Color(gradient.bottom)}}},
      tk::ListView({.padding = tk::EdgeInsets::only(0, vertical, 0, vertical)},
                   {
                       header,
                       tk::SizedBox({.height = 16}),
                       tk::Box({.padding = tk::EdgeInsets::symmetric(0, 20)},
                               PlayerIllu({.size = small ? 250.0 : 350.0,
                                           .idleHeight = small ? 190.0 : 240.0,
                                           .playingHeight = small ? 170.0 : 220.0,
                                           .expand = true})),
                       tk::SizedBox({.height = small ? 24.0 : 56.0}),
                       tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center}, {control}),
                   }));
}

}  // namespace quorvel
