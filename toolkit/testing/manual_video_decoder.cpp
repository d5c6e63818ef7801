/*
 * A video decoder for tests, in which a frame arrives only when the test hands it over. A stream's
 * next() parks its request and completer in state shared with the decoder; deliver, end or fail
 * then takes out a parked request and completes it with a frame, the end of the video or an error.
 * Opening is answered at once. The decoder owns the shared state and streams refer to it weakly,
 * so a stream may outlive its decoder.
 */
#include "toolkit/testing/manual_video_decoder.hpp"

#include <algorithm>
#include <map>

#include "toolkit/async/completer.hpp"

namespace tk::testing {

struct ManualVideoDecoder::Shared {
  struct Waiting {
    std::string source;
    VideoFrameRequest request;
    Completer<VideoRead> completer;
    // Only identifies the stream whose reads are to be dropped; it is never dereferenced.
    const void* stream;
  };
  std::vector<std::string> opened;
  std::map<std::string, std::string> failing;
  Size naturalSize{100, 100};
  std::vector<Waiting> waiting;

  // Takes the oldest read of `source`, or the oldest of all when `source` is empty. With reads a,
  // b, a waiting, take("b") removes the second and leaves both others in order. The read is off
  // the list before its completer runs.
  std::optional<Waiting> take(const std::string& source) {
    auto it = std::find_if(waiting.begin(), waiting.end(),
                           [&](const Waiting& w) { return source.empty() || w.source == source; });
    if (it == waiting.end()) return std::nullopt;
    Waiting taken = std::move(*it);
    waiting.erase(it);
    return taken;
  }
};

namespace {

class ManualVideoStream final : public VideoStream {
 public:
  ManualVideoStream(std::weak_ptr<ManualVideoDecoder::Shared> shared, std::string source, Size natural)
      : _shared(std::move(shared)), _source(std::move(source)), _natural(natural) {}
  ~ManualVideoStream() override {
    // A stream that goes takes its waiting reads along.
    if (auto shared = _shared.lock()) {
      // Compares streams and not sources, so another stream open on the same source keeps its
      // reads.
      std::erase_if(shared->waiting, [this](const auto& w) { return w.stream == this; });
    }
  }
  ManualVideoStream(const ManualVideoStream&) = delete;
  ManualVideoStream& operator=(const ManualVideoStream&) = delete;

  Size naturalSize() const override { return _natural; }
  Future<VideoRead> next(VideoFrameRequest request) override {
    auto shared = _shared.lock();
    // With the decoder gone nobody could complete a parked read, so the error is given at once.
    if (!shared) return Future<VideoRead>::value(tl::unexpected(std::string("decoder gone")));
    Completer<VideoRead> completer;
    auto future = completer.future();
    shared->waiting.push_back({_source, request, std::move(completer), this});
    return future;
  }

 private:
  std::weak_ptr<ManualVideoDecoder::Shared> _shared;
  std::string _source;
  Size _natural;
};

}  // namespace

ManualVideoDecoder::ManualVideoDecoder() : _shared(std::make_shared<Shared>()) {}
ManualVideoDecoder::~ManualVideoDecoder() = default;

Future<VideoOpen> ManualVideoDecoder::open(const std::string& source) {
  // Recorded before the failure check, so refused and repeated openings are listed too.
  _shared->opened.push_back(source);
  if (auto it = _shared->failing.find(source); it != _shared->failing.end()) {
    return Future<VideoOpen>::value(tl::unexpected(it->second));
  }
  // The natural size is copied here; a later setNaturalSize affects only streams opened after it.
  std::shared_ptr<VideoStream> stream = std::make_shared<ManualVideoStream>(_shared, source, _shared->naturalSize);
  return Future<VideoOpen>::value(std::move(stream));
}

// Stays in force for every later opening of the source; a second call replaces the message.
void ManualVideoDecoder::failOpening(const std::string& source, std::string message) {
  _shared->failing[source] = std::move(message);
}

void ManualVideoDecoder::setNaturalSize(Size size) { _shared->naturalSize = size; }

const std::vector<std::string>& ManualVideoDecoder::opened() const { return _shared->opened; }

std::vector<ManualVideoDecoder::Read> ManualVideoDecoder::pending() const {
  std::vector<Read> reads;
  for (const auto& w : _shared->waiting) reads.push_back({w.source, w.request});
  return reads;
}

// Answers with an image of one color in the pixel size the read asked for: 4 by 3 gives 12 equal
// pixels. Returns false when no read is waiting; the frame is not kept for a later one.
bool ManualVideoDecoder::deliver(const std::string& source, Clock::Monotonic position, Clock::Monotonic duration,
                                 Color color) {
  auto taken = _shared->take(source);
  if (!taken) return false;
  auto image = std::make_shared<ImageData>();
  image->source = taken->source;
  // The size from the request, not the stream's natural size.
  image->naturalSize = taken->request.size;
  image->pixelWidth = taken->request.pixelWidth;
  image->pixelHeight = taken->request.pixelHeight;
  image->argb.assign(static_cast<std::size_t>(image->pixelWidth) * static_cast<std::size_t>(image->pixelHeight),
                     color.value);
  taken->completer.complete(VideoRead(VideoFrame{std::move(image), position, duration}));
  return true;
}

bool ManualVideoDecoder::end(const std::string& source) {
  auto taken = _shared->take(source);
  if (!taken) return false;
  // The end is a successful read holding no frame, which keeps it apart from the error that fail()
  // gives.
  taken->completer.complete(VideoRead(std::optional<VideoFrame>()));
  return true;
}

bool ManualVideoDecoder::fail(const std::string& source, const std::string& message) {
  auto taken = _shared->take(source);
  if (!taken) return false;
  taken->completer.complete(VideoRead(tl::unexpected(message)));
  return true;
}

}  // namespace tk::testing
