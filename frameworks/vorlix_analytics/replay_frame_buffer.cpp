/*
 * Keeps a replay segment as files in one directory and reads it back as decoded frames. Frames go
 * out through encodeJpeg and writeFrameJpeg; loadSegment takes the metadata first, then the frame
 * files in order of time. A frame's time is stored in its file name and nowhere else, so
 * frameOffsetOf must go on accepting the names that writeFrameJpeg makes. A failure shows as an
 * absent result or a file not written.
 */
#include "frameworks/vorlix_analytics/replay_frame_buffer.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>

#include "toolkit/base/atomic_file.hpp"

namespace vorlix::native {

namespace replay_frame_buffer_detail {

// TurboJPEG handles are plain void pointers; this deleter releases them on each early return
// below.
struct TjDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

// An empty file gives an empty vector. Nothing comes back when the file can't be opened or the
// stream breaks while reading.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace replay_frame_buffer_detail

namespace rfb = replay_frame_buffer_detail;

std::optional<std::vector<std::uint8_t>> ReplayFrameBuffer::encodeJpeg(const ios::CGImage& image, int quality) {
  if (!image.isValid()) return std::nullopt;
  rfb::TjHandle handle(tjInitCompress());
  if (!handle) return std::nullopt;
  // From a null pointer and a size of 0 TurboJPEG allocates the output itself. The bytes are
  // therefore copied into the vector and the buffer handed back with tjFree, also when compression
  // failed after allocating.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(handle.get(), image.bgrx.data(), image.width, image.width * 4, image.height, TJPF_BGRX,
                             &out, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
  std::optional<std::vector<std::uint8_t>> result;
  if (rc == 0 && out) result = std::vector<std::uint8_t>(out, out + size);
  if (out) tjFree(out);
  return result;
}

std::optional<ios::CGImage> ReplayFrameBuffer::decodeJpeg(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  rfb::TjHandle handle(tjInitDecompress());
  if (!handle) return std::nullopt;
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  // The header comes first because the size of the pixel buffer depends on it.
  if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0 ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // The cast makes the product a size_t: 30,000 by 30,000 pixels need 3.6 billion bytes, more than
  // an int holds.
  ios::CGImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), image.bgrx.data(), width, width * 4, height, TJPF_BGRX,
                    TJFLAG_ACCURATEDCT) != 0) {
    return std::nullopt;
  }
  return image;
}

void ReplayFrameBuffer::writeSegmentMeta(const ReplaySegmentMeta& meta) const {
  std::error_code ignored;
  // Made again on each write, since clearSegment removes the directory itself. An existing
  // directory is no error, and if this fails the write below has nowhere to go.
  std::filesystem::create_directories(_directory, ignored);
  const auto text = meta.encode();
  if (!text) return;
  (void)tk::writeFileAtomically(_directory / "segment.json", *text);
}

void ReplayFrameBuffer::writeFrameImage(const ios::CGImage& image, std::int64_t offsetMs) const {
  if (const auto jpeg = encodeJpeg(image, kJpegQuality)) writeFrameJpeg(*jpeg, offsetMs);
}

void ReplayFrameBuffer::writeFrameJpeg(const std::vector<std::uint8_t>& jpeg, std::int64_t offsetMs) const {
  if (jpeg.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(_directory, ignored);
  (void)tk::writeFileAtomically(_directory / (std::to_string(offsetMs) + ".jpg"),
                                std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
}

std::optional<std::int64_t> ReplayFrameBuffer::frameOffsetOf(std::string_view name) {
  // At least one character must stand before ".jpg"; the size test also keeps the substr start
  // from wrapping below zero.
  if (name.size() < 5 || name.substr(name.size() - 4) != ".jpg") return std::nullopt;
  auto digits = name.substr(0, name.size() - 4);
  bool negative = false;
  // The sign is taken off by hand because from_chars accepts none for an unsigned type.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  // The negative range reaches one further: 9223372036854775808 is accepted with a minus and
  // refused without.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  // The lowest value is returned directly, as its magnitude does not fit an int64 that could be
  // negated.
  if (negative) return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

// Needs readable metadata, a start time that parses and at least one frame that decodes; otherwise
// the result is empty. A single frame file that is unreadable or does not decode is passed over.
std::optional<ReplayFrameBuffer::Contents> ReplayFrameBuffer::loadSegment() const {
  const auto metaBytes = rfb::readFile(_directory / "segment.json");
  if (!metaBytes) return std::nullopt;
  auto meta = ReplaySegmentMeta::decode(std::string_view(reinterpret_cast<const char*>(metaBytes->data()),
                                                         metaBytes->size()));
  if (!meta) return std::nullopt;
  const auto startedAt = parseReplayTimestamp(meta->startedAt);
  if (!startedAt) return std::nullopt;

  struct Entry {
    std::int64_t offset;
    std::filesystem::path path;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  // With an error code the iterator doesn't throw on a failed listing; the loop ends and the
  // entries found so far are used.
  for (std::filesystem::directory_iterator it(_directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto offset = frameOffsetOf(it->path().filename().string())) entries.push_back({*offset, it->path()});
  }
  // Sorted by number, since by name "10000.jpg" would come before "2000.jpg". Names such as
  // "5.jpg" and "+5.jpg" share an offset and keep their listing order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });

  Contents contents{std::move(*meta), {}};
  std::optional<std::vector<std::uint8_t>> previous;
  // Whether the last frame appended was decoded from `previous`: a still
  // screen's closing frame is then a copy of it, not a second decoding.
  bool lastFrameIsPrevious = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto bytes = rfb::readFile(entries[i].path);
    if (!bytes) continue;
    const bool last = i + 1 == entries.size();
    // Equal bytes mean an unchanged screen. Files A, A, A, B at 0, 1000, 2000 and 3000 give frames
    // at 0 and 3000; A, A, A alone give 0 and 2000, so a segment that ends on a still screen keeps
    // its length.
    if (previous && *previous == *bytes) {
      // Within a run only its ends count; bytes that did not decode never will.
      if (last && lastFrameIsPrevious) contents.frames.push_back({entries[i].offset, contents.frames.back().image});
    } else {
      auto image = decodeJpeg(*bytes);
      lastFrameIsPrevious = image.has_value();
      if (image) contents.frames.push_back({entries[i].offset, std::move(*image)});
    }
    previous = std::move(bytes);
  }
  if (contents.frames.empty()) return std::nullopt;
  // A stray name far outside the written range must not overflow the time sum.
  constexpr std::int64_t kSaneOffset = 1'000'000'000'000;
  const auto lastOffset = std::clamp(contents.frames.back().offsetMs, -kSaneOffset, kSaneOffset);
  // The last frame is given one second: a start at 12:00:00 and a last offset of 4000 ms end the
  // segment at 12:00:05.
  contents.meta.endedAt =
      formatReplayTimestamp(*startedAt + std::chrono::milliseconds(lastOffset) + std::chrono::seconds(1));
  return contents;
}

void ReplayFrameBuffer::clearSegment() const {
  std::error_code ignored;
  std::filesystem::remove_all(_directory, ignored);
}

}  // namespace vorlix::native
