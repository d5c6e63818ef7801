/*
 * Draws the illustration in layers: background pattern, translucent tint, then the microphone on
 * top, all clipped to rounded corners. The playing state and the folder colour come from the
 * options where given, and otherwise from the PlayerManager found through the context.
 */
#include "app/lib/domains/main/modules/player/player_illu.hpp"

#include "app/lib/domains/main/modules/player/player_manager.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

// There is no default case, so a compiler that checks enum switches can point out a colour left
// out; a value matching no case gets kDefaultColor.
std::uint32_t PlayerIllu::mainColor(FolderColor color) {
  switch (color) {
    case FolderColor::lavanda: return 0xFFC1A6FF;
    case FolderColor::cucumber: return 0xFF7BE894;
    case FolderColor::mimosa: return 0xFFF8D255;
    case FolderColor::evian: return 0xFF97C0FF;
    case FolderColor::pinky: return 0xFFFEA6FF;
    case FolderColor::mandarin: return 0xFFFFA360;
  }
  return kDefaultColor;
}

tk::WidgetPtr PlayerIllu::build(tk::BuildContext& context) const {
  const auto& o = _options;
  std::optional<FolderColor> folder = o.folderColor;
  std::optional<bool> playing = o.isPlaying;
  // With both options given, the manager is not looked up, so the widget does not depend on
  // playback changes.
  if (!folder || !playing) {
    // Only what the caller left open follows the player.
    const PlayerManager& player = context.watch<PlayerManager>();
    if (!folder) folder = player.folderColor();
    if (!playing) playing = player.isPlaying();
  }
  // The folder can still be empty here, as the manager has no colour until a track is loaded.
  const tk::Color color(folder ? mainColor(*folder) : kDefaultColor);
  // Dereferencing `playing` is valid: it was either given or filled from isPlaying(), which
  // returns a plain bool.
  tk::WidgetPtr micro =
      *playing ? tk::WidgetPtr(tk::Image::asset(CustomImages::microGif(),
                                                {.height = o.playingHeight, .fit = tk::BoxFit::cover, .color = color}))
               : tk::WidgetPtr(tk::Image::asset(CustomImages::playerMicro(),
                                                {.height = o.idleHeight, .fit = tk::BoxFit::cover, .color = color}));
  // Expanding changes the width only: with size 350 the box stays 350 high. The tint's alpha of
  // 0x99 is 153 of 255, or 60 %, so the pattern shows through.
  return tk::Box(
      {.width = o.expand ? tk::kInfinity : o.size,
       .height = o.size,
       .borderRadius = tk::BorderRadius::circular(16),
       .clip = tk::ClipBehavior::antiAlias},
      tk::Stack({.alignment = tk::Alignment::center()},
                {tk::Positioned::fill(tk::Image::asset(CustomImages::playerIlluBkg(), {.fit = tk::BoxFit::cover})),
                 // The pattern keeps its light and shade and takes the folder's hue.
                 tk::Positioned::fill(tk::Box({.color = color.withAlpha(0x99)})),
                 std::move(micro)}));
}

}  // namespace quorvel
