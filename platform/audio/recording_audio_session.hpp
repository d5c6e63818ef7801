#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_session.hpp"

namespace platform::audio {

// Grants the session by default; a test can make it refuse or fail.
class RecordingAudioSession final : public AudioSession {
 public:
  tk::Future<bool> activate() override {
    ++activations;
    if (_failure) return tk::Future<bool>::error(_failure);
    return tk::Future<bool>::value(_granted);
  }

  void grant(bool granted) {
    _granted = granted;
    _failure = nullptr;
  }
  void fail(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  int activations = 0;

 private:
  bool _granted = true;
  std::exception_ptr _failure;
};

}  // namespace platform::audio
