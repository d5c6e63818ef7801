#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "frameworks/vorlix_analytics/replay_uploading.hpp"

namespace vorlix::native {

// The uploader of one recorder on a thread and event loop of its own, with the
// SDK backend's multipart requests over libcurl. Its members may be called
// from any thread; each gives a future that is ready when the operation's
// drain has ended. Destroying it cancels requests in flight and joins.
class ReplayUploadThread final : public ReplayUploading {
 public:
  using Settings = ReplayUploading::Settings;

  explicit ReplayUploadThread(Settings settings);
  ReplayUploadThread(const ReplayUploadThread&) = delete;
  ReplayUploadThread& operator=(const ReplayUploadThread&) = delete;
  ~ReplayUploadThread() override;

  std::future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) override;
  std::future<void> flush(bool resetBackoff) override;
  std::future<void> purgeQueue() override;

  struct Actor;

 private:
  std::unique_ptr<Actor> _actor;
  std::thread _thread;
};

}  // namespace vorlix::native
