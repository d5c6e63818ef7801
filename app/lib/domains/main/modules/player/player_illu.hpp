#pragma once

#include <optional>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct PlayerIlluOptions {
  double size = 92;  // height, and width unless `expand`
  double idleHeight = 70;     // the still microphone
  double playingHeight = 65;  // the animated one
  bool expand = false;        // takes the full width
  // When absent: whether the player plays, and the colour of its track's folder.
  std::optional<bool> isPlaying;
  std::optional<FolderColor> folderColor;
};

// The podcast illustration: a microphone on a patterned square in the
// folder's main colour, animated while playing.
class PlayerIllu final : public tk::StatelessWidget {
 public:
  // The mimosa main colour, with no folder colour to go by.
  static constexpr std::uint32_t kDefaultColor = 0xFFF8D255;

  explicit PlayerIllu(PlayerIlluOptions options) : _options(options) {}
  const PlayerIlluOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  // The main colour of each folder colour, which tints the illustration.
  static std::uint32_t mainColor(FolderColor color);

 private:
  PlayerIlluOptions _options;
};

}  // namespace quorvel
