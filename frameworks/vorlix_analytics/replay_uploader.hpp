#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "frameworks/vorlix_analytics/backoff.hpp"
#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "frameworks/vorlix_analytics/replay_segment_sender.hpp"
#include "frameworks/vorlix_analytics/replay_upload_queue.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"

namespace vorlix::native {

// Puts finished segments into the upload queue and sends them, oldest first,
// one at a time. An actor: make it, call it and let it go on one loop (its own
// thread's in production); at most one drain runs, and requests made during a
// drain cause exactly one more. Back-off waits are timers on the loop's clock.
class ReplayUploader : public std::enable_shared_from_this<ReplayUploader> {
 public:
  struct Dependencies {
    std::shared_ptr<ReplaySegmentSender> sender;
    std::function<tk::Future<bool>()> reauthorize;  // renews the SDK session
    std::function<bool()> canSend;                  // the replay consent, now
    std::function<tk::Future<void>()> onDisabled;   // the backend switched replay off
    Backoff backoff = Backoff::ingest();
  };

  static std::shared_ptr<ReplayUploader> make(ReplayUploadQueue queue, Dependencies dependencies);
  // Only `make` holds the key: an uploader lives in a shared pointer.
  class Key {
    friend class ReplayUploader;
    Key() = default;
  };
  ReplayUploader(Key, ReplayUploadQueue queue, Dependencies dependencies);

  tk::Future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL);
  tk::Future<void> purgeQueue();
  // Completes when the drain it started ends, or at once when coalesced.
  tk::Future<void> flush(bool resetBackoff);

  [[nodiscard]] int attempt() const { return _attempt; }
  [[nodiscard]] bool isRetryPending() const { return _retry.isActive(); }
  [[nodiscard]] const ReplayUploadQueue& queue() const { return _queue; }

 private:
  tk::Future<void> drain();
  void scheduleRetry();

  ReplayUploadQueue _queue;
  Dependencies _deps;
  bool _flushing = false;
  bool _pendingFlush = false;
  int _attempt = 0;
  tk::Timer _retry;
};

}  // namespace vorlix::native
