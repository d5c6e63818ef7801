/*
 * Sends the queued segments one at a time, oldest first, and deletes each once it is done.
 * enqueue, the retry timer and outside callers all go through flush, which lets one drain run at a
 * time. drain stops at the first entry that has to wait, and scheduleRetry starts a later flush
 * with a growing attempt number.
 */
#include "frameworks/vorlix_analytics/replay_uploader.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "frameworks/vorlix_analytics/send_outcome.hpp"
#include "toolkit/async/spawn.hpp"

namespace vorlix::native {

namespace replay_uploader_detail {

std::optional<std::string> readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace replay_uploader_detail

std::shared_ptr<ReplayUploader> ReplayUploader::make(ReplayUploadQueue queue, Dependencies dependencies) {
  return std::make_shared<ReplayUploader>(Key(), std::move(queue), std::move(dependencies));
}

ReplayUploader::ReplayUploader(Key, ReplayUploadQueue queue, Dependencies dependencies)
    : _queue(std::move(queue)), _deps(std::move(dependencies)) {}

tk::Future<void> ReplayUploader::enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) {
  // The result is not needed: even if this segment could not be stored, older ones may still be
  // waiting. The flush keeps the attempt count but does not wait for a pending retry.
  _queue.enqueueSegment(meta, videoURL);
  return flush(false);
}

tk::Future<void> ReplayUploader::purgeQueue() {
  _retry.cancel();
  _queue.clearQueue();
  co_return;
}

tk::Future<void> ReplayUploader::flush(bool resetBackoff) {
  // Keeps the uploader alive while the coroutine is suspended in a drain.
  auto self = shared_from_this();
  if (resetBackoff) {
    _attempt = 0;
    _retry.cancel();
  }
  if (_flushing) {
    // The running flush sees this flag and drains once more, so an entry added after its listing
    // is still picked up.
    _pendingFlush = true;
    co_return;
  }
  _flushing = true;
  do {
    // Cleared before the drain, not after, or a request made during it would be lost.
    _pendingFlush = false;
    try {
      co_await drain();
    } catch (const std::exception&) {
      // A failing callback ends this drain, never the uploader.
    }
  } while (_pendingFlush);
  _flushing = false;
}

tk::Future<void> ReplayUploader::drain() {
  using replay_uploader_detail::readWhole;
  const auto entries = _queue.listQueueEntries();
  // Allows one reauthorization per drain. A second unauthorized answer schedules a retry instead
  // of looping on the same entry.
  bool reauthorized = false;
  if (!_deps.canSend()) co_return;
  for (std::size_t i = 0; i < entries.size();) {
    const auto& entry = entries[i];
    const auto metaText = readWhole(entry.meta);
    auto meta = metaText ? ReplaySegmentMeta::decode(*metaText) : std::nullopt;
    auto video = readWhole(entry.video);
    std::optional<std::string> json;
    if (meta && video) {
      // Stamped for every attempt and only in the sent copy; the file in the queue keeps its old
      // value.
      meta->sentAt = formatReplayTimestamp(tk::EventLoop::current().clock().now());
      json = meta->encode();
    }
    // An entry that cannot be read, decoded or encoded is dropped, since retrying it would block
    // all those behind it.
    if (!json) {
      _queue.removeQueueEntry(entry);
      ++i;
    } else {
      std::optional<SdkAnswer> answer;
      try {
        answer = co_await _deps.sender->send(std::move(*json), std::move(*video));
      } catch (const std::exception&) {
        answer.reset();  // as no answer
      }
      const auto status = answer ? std::optional<int>(answer->status) : std::nullopt;
      switch (makeSendOutcome(status, {}, "replay segment")) {
        case SendOutcome::done:
          _queue.removeQueueEntry(entry);
          _attempt = 0;
          ++i;
          break;
        case SendOutcome::unauthorized:
          if (reauthorized) {
            scheduleRetry();
            co_return;
          }
          if (!co_await _deps.reauthorize()) {
            scheduleRetry();
            co_return;
          }
          reauthorized = true;
          break;  // the same entry again, read anew
        case SendOutcome::disabled:
          // Once the backend disables sending, the stored segments and the pending retry go before
          // the owner is told.
          _retry.cancel();
          _queue.clearQueue();
          co_await _deps.onDisabled();
          co_return;
        case SendOutcome::retryLater:
          scheduleRetry();
          co_return;
      }
    }
    // Checked again because the answer may have changed while the send was awaited.
    if (!_deps.canSend()) co_return;
  }
}

// The first failure waits delay(0), the next delay(1), and so on, until a finished entry or
// flush(true) sets the count back to 0.
void ReplayUploader::scheduleRetry() {
  const auto delay = _deps.backoff.delay(_attempt);
  ++_attempt;
  // A weak pointer, so a waiting timer does not keep the uploader alive.
  std::weak_ptr<ReplayUploader> weak = weak_from_this();
  _retry = tk::Timer::once(delay, [weak] {
    if (auto self = weak.lock()) tk::spawn(self->flush(false));
  });
}

}  // namespace vorlix::native
