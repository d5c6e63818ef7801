#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct MiniPlayerCardOptions {
  std::string title;     // translated
  std::string subtitle;  // the sheet's formatted date
  std::chrono::milliseconds duration{0};  // as the player reports them
  std::chrono::milliseconds position{0};
  bool isPlaying = false;
  FolderColor folderColor = FolderColor::lavanda;
  std::string trackKey;  // "<sheet id>:<origin>"
  // Makes this card's track the player's current one.
  std::function<tk::Future<void>()> onLoad;
  // Opens the track's options; true when asked from the full-screen player.
  tk::Callback<void(bool)> onMenu;
};

// The compact player of one track of a sheet. Only the card whose track is
// the player's current one shows its time and progress and can seek; the
// others read as stopped at 00:00. Tapping the card (loading its track
// first) opens the full-screen player; the button plays or pauses.
// A load that fails is reported as a non-fatal error and nothing opens or
// plays.
class MiniPlayerCard final : public tk::StatefulWidget {
 public:
  static constexpr double kHeight = 124;

  explicit MiniPlayerCard(MiniPlayerCardOptions options) : _options(std::move(options)) {}
  const MiniPlayerCardOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The bar's value: position / duration in whole milliseconds, strictly
  // between the two ends; 0 otherwise (the end of the track shows empty).
  static double progress(std::chrono::milliseconds position, std::chrono::milliseconds duration);
  // The card's box in the folder's gradient, shared with its placeholder.
  static tk::WidgetPtr frame(FolderColor folderColor, tk::WidgetPtr content);

 private:
  MiniPlayerCardOptions _options;
};

}  // namespace quorvel
