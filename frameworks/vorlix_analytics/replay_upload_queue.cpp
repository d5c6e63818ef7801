/*
 * Keeps finished segments as pairs of files in one directory and reads that directory anew for
 * every listing and size check. A meta file is what makes an entry exist: enqueueSegment places
 * the video first and the meta last, and listQueueEntries deletes videos without a meta. After
 * each successful enqueue the oldest entries are dropped until the directory fits its limit.
 */
#include "frameworks/vorlix_analytics/replay_upload_queue.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include <fmt/format.h>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/crypto.hpp"

namespace vorlix::native {

namespace replay_upload_queue_detail {

namespace fs = std::filesystem;

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// fsync works on a descriptor, so the finished copy is opened again, read-only, just to flush it.
std::error_code syncFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code error;
  if (::fsync(fd) != 0) error = {errno, std::generic_category()};
  ::close(fd);
  return error;
}

// A rename cannot cross file systems (the scratch folder may sit on another
// one): then copy, make the copy durable, and only then remove the source.
std::error_code copyAcross(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (!error) error = syncFile(to);
  if (error) {
    // A partial copy must not stay behind under the entry's name.
    removeQuietly(to);
    return error;
  }
  removeQuietly(from);
  return {};
}

}  // namespace replay_upload_queue_detail

ReplayUploadQueue::ReplayUploadQueue(std::filesystem::path directory, const tk::Clock& clock, std::uintmax_t maxBytes,
                                     Rename rename)
    : _directory(std::move(directory)), _clock(clock), _maxBytes(maxBytes), _rename(std::move(rename)) {
  if (!_rename) {
    _rename = [](const std::filesystem::path& from, const std::filesystem::path& to) {
      std::error_code error;
      std::filesystem::rename(from, to, error);
      return error;
    };
  }
}

// Zero padding makes the order of names the order of time, then of seq: 1740823200500, 7 and
// "9F3A01BC" give "1740823200500-00007-9F3A01BC".
std::string ReplayUploadQueue::baseName(std::int64_t epochMs, std::int64_t seq, const std::string& suffix) {
  return fmt::format("{:013d}-{:05d}-{}", epochMs, seq, suffix);
}

std::error_code ReplayUploadQueue::moveIn(const std::filesystem::path& from, const std::filesystem::path& to) const {
  auto error = _rename(from, to);
  // Only a cross-device error leads to a copy; other errors go back to the caller, which gives the
  // segment up.
  if (error == std::errc::cross_device_link) error = replay_upload_queue_detail::copyAcross(from, to);
  return error;
}

bool ReplayUploadQueue::enqueueSegment(const ReplaySegmentMeta& meta, const std::filesystem::path& videoURL) const {
  using replay_upload_queue_detail::removeQuietly;
  std::error_code ignored;
  std::filesystem::create_directories(_directory, ignored);

  const auto epochMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(_clock.now().time_since_epoch()).count();
  std::string suffix = tk::uuidV4().substr(0, 8);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto base = baseName(epochMs, meta.seq, suffix);
  const Entry entry{_directory / (base + ".json"), _directory / (base + ".mp4")};
  // Every failure ends here, so neither half of the entry nor the source video is left on disk.
  const auto abandon = [&] {
    removeQueueEntry(entry);
    removeQuietly(videoURL);
    return false;
  };

  // The video goes in before the meta. If the process dies between the two steps, only an orphan
  // video remains, and the next listing removes it.
  if (moveIn(videoURL, entry.video)) return abandon();
  const auto json = meta.encode();
  if (!json || !tk::writeFileAtomically(entry.meta, *json).empty()) return abandon();
  // Trims after the entry is complete, because the listing inside would delete a video whose meta
  // is not there yet.
  trimQueue();
  removeQuietly(videoURL);
  return true;
}

std::vector<ReplayUploadQueue::Entry> ReplayUploadQueue::listQueueEntries() const {
  namespace fs = std::filesystem;
  std::vector<std::string> metas;
  std::vector<fs::path> videos;
  std::error_code error;
  for (fs::directory_iterator it(_directory, error), end; !error && it != end; it.increment(error)) {
    const auto& path = it->path();
    if (path.extension() == ".json") {
      metas.push_back(path.stem().string());
    } else if (path.extension() == ".mp4") {
      videos.push_back(path);
    }
  }
  // Must come before the orphan check: after a listing cut short, a video whose meta was not
  // reached would look like an orphan and be deleted. A missing directory also ends here, as an
  // empty queue.
  if (error) return {};
  // Sorting gives the oldest-first order and is what binary_search below requires.
  std::sort(metas.begin(), metas.end());
  for (const auto& video : videos) {
    if (!std::binary_search(metas.begin(), metas.end(), video.stem().string())) {
      replay_upload_queue_detail::removeQuietly(video);
    }
  }
  std::vector<Entry> entries;
  entries.reserve(metas.size());
  for (const auto& base : metas) entries.push_back({_directory / (base + ".json"), _directory / (base + ".mp4")});
  return entries;
}

void ReplayUploadQueue::removeQueueEntry(const Entry& entry) const {
  // Meta first: a removal cut short then leaves an orphan video, not an entry without its video.
  replay_upload_queue_detail::removeQuietly(entry.meta);
  replay_upload_queue_detail::removeQuietly(entry.video);
}

// Removes the directory itself too; enqueueSegment creates it again.
void ReplayUploadQueue::clearQueue() const {
  std::error_code ignored;
  std::filesystem::remove_all(_directory, ignored);
}

std::uintmax_t ReplayUploadQueue::totalQueueBytes() const {
  namespace fs = std::filesystem;
  std::uintmax_t total = 0;
  std::error_code error;
  for (fs::directory_iterator it(_directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code sizeError;
    const auto size = it->file_size(sizeError);
    if (!sizeError) total += size;
  }
  // A failed walk counts as 0 bytes, so trimQueue deletes nothing on a size it could not measure.
  return error ? 0 : total;
}

void ReplayUploadQueue::trimQueue() const {
  const auto entries = listQueueEntries();
  for (const auto& entry : entries) {
    // Measured again after each removal. With a 20 MiB limit and three entries of 8 MiB, the
    // oldest goes and the remaining 16 MiB stay.
    if (totalQueueBytes() <= _maxBytes) return;
    removeQueueEntry(entry);
  }
}

}  // namespace vorlix::native
