#include "toolkit/ui/widgets/video_player.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/async/spawn.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/rendering/layout_context.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/rendering/video_decoder.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

namespace {

using VideoTicks = Clock::Monotonic;

// Frames are decoded at the node's size in device pixels, within reason.
constexpr int kMaxVideoPixelSide = 8192;

bool playsInForeground(AppLifecycleState state) {
  return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
}

VideoTicks videoClockNow() { return EventLoop::current().clock().monotonic(); }

// One node playing one source. Frame times count from `_cycleStart`, the
// loop-clock reading at which the current pass through the video began; a
// pause moves it later by the time paused, a new pass by the length of the
// last one. One frame is read ahead and shown by a timer at its time.
class VideoPlayback final : public std::enable_shared_from_this<VideoPlayback> {
 public:
  VideoPlayback(RenderObjectElement& node, VideoDecoder& decoder, std::string source)
      : _node(&node), _decoder(&decoder), _source(std::move(source)),
        _foreground(playsInForeground(node.binding().lifecycleState())) {}
  VideoPlayback(const VideoPlayback&) = delete;
  VideoPlayback& operator=(const VideoPlayback&) = delete;

  static std::shared_ptr<VideoPlayback> start(RenderObjectElement& node, VideoDecoder& decoder, std::string source) {
    auto playback = std::make_shared<VideoPlayback>(node, decoder, std::move(source));
    playback->_lifecycle = std::make_unique<AppLifecycleListener>(AppLifecycleListener::Callbacks{
        .onStateChange = [raw = playback.get()](AppLifecycleState state) {
          raw->_foreground = playsInForeground(state);
          raw->syncRunning();
        }});
    // The decoder is asked outside layout: an answer it has at hand may
    // relayout the node or reach the app's callback.
    EventLoop::current().postMicrotask([weak = std::weak_ptr<VideoPlayback>(playback)] {
      if (auto self = weak.lock()) spawn(awaitOpen(self, self->_decoder->open(self->_source)));
    });
    return playback;
  }

  const std::string& source() const noexcept { return _source; }
  const VideoDecoder* decoder() const noexcept { return _decoder; }
  Size naturalSize() const { return _stream ? _stream->naturalSize() : Size{}; }
  const std::shared_ptr<const ImageData>& shown() const noexcept { return _shown; }

  // The node's options and size, at each of its layouts.
  void update(const VideoPlayerOptions& options, Size size, double devicePixelRatio) {
    const auto pixels = [&](double logical) {
      return static_cast<int>(std::clamp(std::lround(logical * devicePixelRatio), 0L, static_cast<long>(kMaxVideoPixelSide)));
    };
    _request = {.pixelWidth = pixels(size.width), .pixelHeight = pixels(size.height), .size = size};
    _looping = options.looping;
    _wantPlaying = options.playing;
    syncRunning();
    if (_ended && _looping) startNextPass();
    if (_pullPosted) return;
    _pullPosted = true;
    EventLoop::current().postMicrotask([weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        self->_pullPosted = false;
        self->pull();
      }
    });
  }

 private:
  static Future<void> awaitOpen(std::weak_ptr<VideoPlayback> weak, Future<VideoOpen> opening) {
    VideoOpen opened = tl::unexpected(std::string("no answer"));
    try {
      opened = co_await opening;
    } catch (...) {
      opened = tl::unexpected(describeException(std::current_exception()));
    }
    auto self = weak.lock();
    if (!self) co_return;
    if (!opened || !*opened) {
      self->fail(opened ? "no stream" : opened.error());
      co_return;
    }
    self->_stream = std::move(*opened);
    self->_node->markNeedsLayout();  // an unbounded side takes the video's size
    self->pull();
  }

  static Future<void> awaitRead(std::weak_ptr<VideoPlayback> weak, Future<VideoRead> reading) {
    VideoRead read = tl::unexpected(std::string("no answer"));
    try {
      read = co_await reading;
    } catch (...) {
      read = tl::unexpected(describeException(std::current_exception()));
    }
    if (auto self = weak.lock()) self->received(std::move(read));
  }

  // Reads the next frame unless one is waiting or being read.
  void pull() {
    if (!_stream || _reading || _failed || _ended || _next) return;
    if (_request.pixelWidth <= 0 || _request.pixelHeight <= 0) return;
    auto request = _request;
    request.restart = std::exchange(_restart, false);
    _reading = true;
    spawn(awaitRead(weak_from_this(), _stream->next(request)));
  }

  void received(VideoRead read) {
    _reading = false;
    if (!read) return fail(read.error());
    if (!*read) return reachedEnd();
    VideoFrame frame = std::move(**read);
    if (!frame.image) return fail("a frame without a picture");
    ++_framesInPass;
    _passLength = std::max(_passLength, frame.position + std::max(frame.duration, VideoTicks{0}));
    if (!_initialized) {
      // The first frame shows at once and sets the clock.
      _initialized = true;
      const VideoTicks t = videoClockNow();
      _cycleStart = t - frame.position;
      _pausedSince = t;
      show(std::move(frame.image));
      notifyInitialized();
      pull();
      return;
    }
    _next = std::move(frame);
    schedule();
  }

  void reachedEnd() {
    if (_framesInPass == 0) return fail("no frames");
    // A pass of no length would loop without time passing.
    if (_looping && _passLength > VideoTicks{0}) {
      startNextPass();
      pull();
    } else {
      _ended = true;  // stays on the last frame
    }
  }

  void startNextPass() {
    _ended = false;
    // Never earlier than the playback's present: a pass that resumes after
    // a stop starts from now instead of racing through frames already due.
    const VideoTicks present = _running ? videoClockNow() : _pausedSince;
    _cycleStart = std::max(_cycleStart + _passLength, present);
    _passLength = VideoTicks{0};
    _framesInPass = 0;
    _restart = true;
  }

  void syncRunning() {
    const bool run = _wantPlaying && _foreground;
    if (run == _running) return;
    _running = run;
    if (run) {
      _cycleStart += videoClockNow() - _pausedSince;
    } else {
      _pausedSince = videoClockNow();
      _timer.cancel();
    }
    schedule();
  }

  void schedule() {
    _timer.cancel();
    if (!_next || !_running) return;
    const VideoTicks wait = std::max(VideoTicks{0}, _cycleStart + _next->position - videoClockNow());
    _timer = Timer::once(wait, [this] {  // the timer dies with this object
      if (!_next) return;
      auto image = std::move(_next->image);
      _next.reset();
      show(std::move(image));
      pull();
    });
  }

  void show(std::shared_ptr<const ImageData> image) {
    _shown = std::move(image);
    _node->markNeedsPaint();
  }

  void notifyInitialized() {
    if (!_node->isActive()) return;
    const auto* player = dynamic_cast<const VideoPlayer*>(&_node->widget());
    if (player == nullptr || !player->options().onInitialized) return;
    try {
      player->options().onInitialized();
    } catch (...) {
      EventLoop::current().reportUncaught(std::current_exception());
    }
  }

  void fail(const std::string& message) {
    _failed = true;
    _next.reset();
    _timer.cancel();
    Log::console("[video] {}: {}", _source, message);
  }

  RenderObjectElement* _node;  // owns this object through its layout state
  VideoDecoder* _decoder;
  std::string _source;
  std::unique_ptr<AppLifecycleListener> _lifecycle;
  std::shared_ptr<VideoStream> _stream;
  VideoFrameRequest _request;
  std::shared_ptr<const ImageData> _shown;
  std::optional<VideoFrame> _next;
  Timer _timer;
  VideoTicks _cycleStart{0};
  VideoTicks _pausedSince{0};
  VideoTicks _passLength{0};
  int _framesInPass = 0;
  bool _looping = false;
  bool _wantPlaying = false;
  bool _foreground = true;
  bool _running = false;
  bool _reading = false;
  bool _pullPosted = false;
  bool _restart = false;
  bool _initialized = false;
  bool _ended = false;
  bool _failed = false;
};

struct VideoSlot final : LayoutState {
  std::shared_ptr<VideoPlayback> playback;
};

// Bounded sides are filled; an unbounded one takes the video's size, or keeps
// its aspect beside a bounded side.
Size videoSize(const BoxConstraints& c, Size natural) {
  const bool w = c.hasBoundedWidth(), h = c.hasBoundedHeight();
  Size s{w ? c.maxWidth : natural.width, h ? c.maxHeight : natural.height};
  if (w && !h && natural.width > 0) s.height = s.width * natural.height / natural.width;
  if (h && !w && natural.height > 0) s.width = s.height * natural.width / natural.height;
  return c.constrain(s);
}

}  // namespace

void VideoPlayer::writeProps(nlohmann::ordered_json& p) const {
  const auto& o = options();
  p["asset"] = o.asset;
  if (o.looping) p["looping"] = true;
  if (o.mixWithOthers) p["mixWithOthers"] = true;
  if (o.playing) p["playing"] = true;
}

Size VideoPlayer::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  auto& slot = context.self().layoutState<VideoSlot>();
  auto* decoder = context.pipeline().videos();
  if (decoder == nullptr || options().asset.empty()) {
    slot.playback.reset();
  } else if (!slot.playback || slot.playback->source() != options().asset || slot.playback->decoder() != decoder) {
    slot.playback = VideoPlayback::start(context.self(), *decoder, options().asset);
  }
  const Size size = videoSize(constraints, slot.playback ? slot.playback->naturalSize() : Size{});
  if (slot.playback) slot.playback->update(options(), size, context.self().binding().metrics().devicePixelRatio);
  return size;
}

void VideoPlayer::paint(PaintContext& context) const {
  const auto* slot = context.self().layoutStateOrNull<VideoSlot>();
  if (slot == nullptr || !slot->playback || !slot->playback->shown()) return;
  const auto& image = slot->playback->shown();
  const Size s = context.size();
  if (s.width <= 0 || s.height <= 0) return;
  context.add(DrawImage{image, {0, 0, image->naturalSize.width, image->naturalSize.height}, {0, 0, s.width, s.height}, 1,
                        std::nullopt, BlendMode::srcOver});
}

}  // namespace tk
