#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

#include "frameworks/vorlix_analytics/replay_upload_thread.hpp"
#include "frameworks/vorlix_analytics/replay_uploading.hpp"
#include "platform/uikit/cg_image.hpp"

namespace vorlix::native::testing {

// The real upload thread; each enqueue's future is kept so that a test waits
// for the upload itself rather than for time to pass.
class AwaitedUploadThread final : public ReplayUploading {
 public:
  explicit AwaitedUploadThread(Settings settings) : _thread(std::move(settings)) {}
  // Called on io.
  std::future<void> enqueue(ReplaySegmentMeta meta, std::filesystem::path videoURL) override {
    std::lock_guard lock(_mutex);
    _enqueued.push_back(_thread.enqueue(std::move(meta), std::move(videoURL)).share());
    return {};
  }
  std::future<void> flush(bool resetBackoff) override { return _thread.flush(resetBackoff); }
  std::future<void> purgeQueue() override { return _thread.purgeQueue(); }
  // Once every segment enqueued so far was handled; how many there were.
  std::size_t waitForEnqueued() {
    std::lock_guard lock(_mutex);
    for (auto& f : _enqueued) f.wait();
    return _enqueued.size();
  }

 private:
  ReplayUploadThread _thread;
  std::mutex _mutex;
  std::vector<std::shared_future<void>> _enqueued;
};

// The largest difference of any colour component from the region's first
// pixel: near 0 under a cover, large where text is drawn.
inline int colourSpread(const ios::CGImage& image, int x0, int y0, int x1, int y1) {
  const auto at = [&](int x, int y, int c) { return int(image.bgrx[(std::size_t(y) * image.width + x) * 4 + c]); };
  int most = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(at(x, y, c) - at(x0, y0, c)));
    }
  }
  return most;
}

}  // namespace vorlix::native::testing
