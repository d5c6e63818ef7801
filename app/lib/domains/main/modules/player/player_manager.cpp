/*
 * Mirrors the audio player into fields that listeners read. Changes arrive by two paths: the
 * player's event callbacks, and the operations themselves once their awaited call has returned. An
 * operation that writes fields after an await holds its own copy of the alive flag and checks it
 * first, because the manager may be destroyed meanwhile.
 */
#include "app/lib/domains/main/modules/player/player_manager.hpp"

#include <exception>
#include <utility>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

PlayerManager::PlayerManager(std::shared_ptr<platform::audio::AudioPlayer> player,
                             std::shared_ptr<platform::audio::AudioSession> session)
    : _player(std::move(player)), _session(std::move(session)) {
  listenToPlayer();
}

PlayerManager::~PlayerManager() {
  *_alive = false;
  // The callbacks capture a raw `this`, so they have to be removed before the fields go.
  if (_player) _player->setEvents({});
}

void PlayerManager::dispose() {
  if (_player) _player->setEvents({});
  tk::ChangeNotifier::dispose();
}

void PlayerManager::listenToPlayer() {
  // The player calls back only while this manager listens (see the destructor).
  _player->setEvents({
      .onDuration =
          [this](std::chrono::milliseconds d) {
            _duration = d;
            notifyListeners();
          },
      .onPosition =
          [this](std::chrono::milliseconds p) {
            _position = p;
            notifyListeners();
          },
      .onState =
          [this](PlaybackStatus s) {
            _state = s;
            notifyListeners();
          },
      .onComplete =
          [this] {
            // Completion leaves the same state as stop(), and the track key stays, so the finished
            // track remains the current one.
            _state = PlaybackStatus::stopped;
            _position = std::chrono::milliseconds{0};
            notifyListeners();
          },
  });
}

tk::Future<void> PlayerManager::loadTrack(FolderColor folderColor, PodcastOrigin origin, ReviewSheet sheet,
                                          std::string url) {
  const auto alive = _alive;
  std::string key = quorvel::trackKey(origin, sheet.id());
  // Compared before stop(), so asking for the current track again neither interrupts playback nor
  // notifies listeners.
  if (_trackKey == key) co_return;
  // Listeners are told twice: first that the old track has stopped at zero, then, below, that the
  // new one is current.
  co_await stop();
  if (!*alive) co_return;
  _trackKey = std::move(key);
  _origin = origin;
  _sheet = std::move(sheet);
  _folderColor = folderColor;
  // Empty rather than zero: both values are unknown until the player reports them for the new
  // source.
  _duration.reset();
  _position.reset();
  notifyListeners();
  co_await _player->setSourceUrl(std::move(url));
}

tk::Future<void> PlayerManager::play() {
  const auto alive = _alive;
  const auto session = _session;
  // Starts as true so that an activation that throws still lets playback go on; only a returned
  // false refuses it.
  bool granted = true;
  try {
    granted = co_await session->activate();
  } catch (...) {
    tk::Log::debug("[PlayerManager] audio session activation failed: {}",
                   tk::describeException(std::current_exception()));
  }
  if (!granted || !*alive) co_return;
  // Copied only after the alive check, since `_player` is a member of a manager that may be gone
  // after the first await.
  const auto player = _player;
  co_await player->resume();
  if (!*alive) co_return;
  _state = PlaybackStatus::playing;
  notifyListeners();
}

tk::Future<void> PlayerManager::pause() {
  const auto alive = _alive;
  const auto player = _player;
  co_await player->pause();
  if (!*alive) co_return;
  _state = PlaybackStatus::paused;
  notifyListeners();
}

tk::Future<void> PlayerManager::stop() {
  const auto alive = _alive;
  const auto player = _player;
  co_await player->stop();
  if (!*alive) co_return;
  _state = PlaybackStatus::stopped;
  _position = std::chrono::milliseconds{0};
  notifyListeners();
}

tk::Future<void> PlayerManager::seek(std::chrono::milliseconds position) {
  const auto player = _player;
  // No field is written after this await, so no alive check is needed.
  co_await player->seek(position);
}

}  // namespace quorvel
