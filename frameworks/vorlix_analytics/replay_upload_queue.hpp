#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"
#include "toolkit/async/clock.hpp"

namespace vorlix::native {

// Finished replay segments waiting on disk for their upload: per segment a
// `<base>.json` meta and a `<base>.mp4` video, oldest first by name. All its
// state is the directory; file-system errors never propagate. Used on the
// uploader's loop only.
class ReplayUploadQueue {
 public:
  static constexpr std::uintmax_t kMaxBytes = 20 * 1024 * 1024;

  struct Entry {
    std::filesystem::path meta;
    std::filesystem::path video;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // How a file is moved into the queue; std::filesystem::rename unless a test
  // says otherwise.
  using Rename = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

  ReplayUploadQueue(std::filesystem::path directory, const tk::Clock& clock, std::uintmax_t maxBytes = kMaxBytes,
                    Rename rename = nullptr);

  [[nodiscard]] const std::filesystem::path& directory() const { return _directory; }

  // Takes the video at `videoURL` (gone afterwards, whatever the result); true
  // when the entry is complete.
  bool enqueueSegment(const ReplaySegmentMeta& meta, const std::filesystem::path& videoURL) const;
  // Deletes orphan videos on the way.
  [[nodiscard]] std::vector<Entry> listQueueEntries() const;
  void removeQueueEntry(const Entry& entry) const;
  void clearQueue() const;
  [[nodiscard]] std::uintmax_t totalQueueBytes() const;
  void trimQueue() const;

  // "%013lld-%05d-XXXXXXXX": enqueue time in ms, seq, 8 random characters.
  static std::string baseName(std::int64_t epochMs, std::int64_t seq, const std::string& suffix);

 private:
  [[nodiscard]] std::error_code moveIn(const std::filesystem::path& from, const std::filesystem::path& to) const;

  std::filesystem::path _directory;
  const tk::Clock& _clock;
  std::uintmax_t _maxBytes;
  Rename _rename;
};

}  // namespace vorlix::native
