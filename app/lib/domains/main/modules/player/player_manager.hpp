#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "platform/audio/audio_player.hpp"
#include "platform/audio/audio_session.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

using PlaybackStatus = platform::audio::PlaybackStatus;

// The app's one audio player: at most one current track (a sheet's podcast or
// voice recording), named by its track key ("42:generated"). Listeners are
// told after every change of the fields below. Everything runs on the loop;
// operations are not serialised, and the player's own errors reach the caller
// of the operation that met them.
class PlayerManager final : public tk::ChangeNotifier {
 public:
  PlayerManager(std::shared_ptr<platform::audio::AudioPlayer> player,
                std::shared_ptr<platform::audio::AudioSession> session);
  ~PlayerManager() override;

  [[nodiscard]] const std::optional<PlaybackStatus>& state() const noexcept { return _state; }
  [[nodiscard]] const std::optional<std::chrono::milliseconds>& duration() const noexcept { return _duration; }
  [[nodiscard]] const std::optional<std::chrono::milliseconds>& position() const noexcept { return _position; }
  [[nodiscard]] const std::optional<std::string>& trackKey() const noexcept { return _trackKey; }
  [[nodiscard]] const std::optional<ReviewSheet>& sheet() const noexcept { return _sheet; }
  [[nodiscard]] const std::optional<PodcastOrigin>& origin() const noexcept { return _origin; }
  [[nodiscard]] const std::optional<FolderColor>& folderColor() const noexcept { return _folderColor; }
  [[nodiscard]] bool isPlaying() const noexcept { return _state == PlaybackStatus::playing; }

  // Makes the audio at `url` the current track without playing it; the track
  // already loaded under the same key is kept as it is (even for another url).
  tk::Future<void> loadTrack(FolderColor folderColor, PodcastOrigin origin, ReviewSheet sheet, std::string url);
  // Asks for the audio session (a refusal plays nothing; a failed request is
  // logged and playback goes on), then resumes.
  tk::Future<void> play();
  tk::Future<void> pause();
  // Stops and rewinds to zero; the track stays loaded.
  tk::Future<void> stop();
  // The position itself follows from the player's next position report.
  tk::Future<void> seek(std::chrono::milliseconds position);

  // Stops listening to the player.
  void dispose() override;

 private:
  void listenToPlayer();

  std::shared_ptr<platform::audio::AudioPlayer> _player;
  std::shared_ptr<platform::audio::AudioSession> _session;
  // Cleared when the manager goes: work still waiting then touches nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  std::optional<PlaybackStatus> _state;
  std::optional<std::chrono::milliseconds> _duration;
  std::optional<std::chrono::milliseconds> _position;
  std::optional<std::string> _trackKey;
  std::optional<ReviewSheet> _sheet;
  std::optional<PodcastOrigin> _origin;
  std::optional<FolderColor> _folderColor;
};

}  // namespace quorvel
