#pragma once

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_player.hpp"

namespace platform::audio {

// Records every call ("setSourceUrl <url>", "resume", "pause", "stop",
// "seek <ms>") and completes it at once, or fails the next call when told to.
// Tests play the device's part with the emit* calls.
class RecordingAudioPlayer final : public AudioPlayer {
 public:
  void setEvents(AudioPlayerEvents events) override { _events = std::move(events); }
  tk::Future<void> setSourceUrl(std::string url) override { return record("setSourceUrl " + url); }
  tk::Future<void> resume() override { return record("resume"); }
  tk::Future<void> pause() override { return record("pause"); }
  tk::Future<void> stop() override { return record("stop"); }
  tk::Future<void> seek(std::chrono::milliseconds position) override {
    return record("seek " + std::to_string(position.count()));
  }

  void failNext(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  void emitDuration(std::chrono::milliseconds d) const {
    if (_events.onDuration) _events.onDuration(d);
  }
  void emitPosition(std::chrono::milliseconds p) const {
    if (_events.onPosition) _events.onPosition(p);
  }
  void emitState(PlaybackStatus s) const {
    if (_events.onState) _events.onState(s);
  }
  void emitComplete() const {
    if (_events.onComplete) _events.onComplete();
  }

  std::vector<std::string> calls;

 private:
  tk::Future<void> record(std::string call) {
    calls.push_back(std::move(call));
    if (_failure) return tk::Future<void>::error(std::exchange(_failure, nullptr));
    return tk::Future<void>::value();
  }

  AudioPlayerEvents _events;
  std::exception_ptr _failure;
};

}  // namespace platform::audio
