#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"

namespace vorlix::native {

// The recorder's way to its uploader. Members may be called from any thread
// and never block; each future is ready when that operation's drain has ended.
class ReplayUploading {
 public:
  struct Settings {
    std::filesystem::path queueDirectory;
    std::string backendUrl;
    std::string appId;
    // Both run on the uploader's thread: read a thread-safe copy of the replay
    // consent, and hop to the main thread to switch replay off.
    std::function<bool()> canSend;
    std::function<void()> onDisabled;
  };

  virtual ~ReplayUploading() = default;
  virtual std::future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) = 0;
  virtual std::future<void> flush(bool resetBackoff) = 0;
  // Cancels a pending retry and deletes the queue folder.
  virtual std::future<void> purgeQueue() = 0;
};

}  // namespace vorlix::native
