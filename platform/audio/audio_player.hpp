#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "toolkit/async/future.hpp"

namespace platform::audio {

// What the device's player says it is doing.
enum class PlaybackStatus { stopped, playing, paused, completed };

// What the player reports as it plays; an empty callback hears nothing.
struct AudioPlayerEvents {
  std::function<void(std::chrono::milliseconds)> onDuration;
  std::function<void(std::chrono::milliseconds)> onPosition;
  std::function<void(PlaybackStatus)> onState;
  std::function<void()> onComplete;
};

// The device's audio playback of one remote source at a time. At the end of a
// track it stops and keeps the source, so the track can be played again.
// Operations fail with the player's own error (an address it cannot load).
class AudioPlayer {
 public:
  AudioPlayer() = default;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;
  virtual ~AudioPlayer() = default;

  // Replaces the listener; events come on the loop's thread.
  virtual void setEvents(AudioPlayerEvents events) = 0;
  // Completes once the source is set, without playing it.
  virtual tk::Future<void> setSourceUrl(std::string url) = 0;
  virtual tk::Future<void> resume() = 0;
  virtual tk::Future<void> pause() = 0;
  // Stops and rewinds to zero.
  virtual tk::Future<void> stop() = 0;
  virtual tk::Future<void> seek(std::chrono::milliseconds position) = 0;
};

}  // namespace platform::audio
