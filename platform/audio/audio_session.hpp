#pragma once

#include "toolkit/async/future.hpp"

namespace platform::audio {

// The device's audio session: playback has to ask for it before it starts.
class AudioSession {
 public:
  AudioSession() = default;
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;
  virtual ~AudioSession() = default;

  // False when the system refused (a call is going on); fails when the request
  // itself could not be made.
  virtual tk::Future<bool> activate() = 0;
};

}  // namespace platform::audio
