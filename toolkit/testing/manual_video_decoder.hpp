#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/rendering/video_decoder.hpp"

namespace tk::testing {

// A decoder the test answers by hand. Opening succeeds at once (unless the
// source was marked failing) with a stream of the natural size given; every
// frame read waits until the test delivers a frame, the end or an error.
class ManualVideoDecoder final : public VideoDecoder {
 public:
  struct Read {
    std::string source;
    VideoFrameRequest request;
  };

  ManualVideoDecoder();
  ~ManualVideoDecoder() override;
  ManualVideoDecoder(const ManualVideoDecoder&) = delete;
  ManualVideoDecoder& operator=(const ManualVideoDecoder&) = delete;

  Future<VideoOpen> open(const std::string& source) override;

  // Opens of `source` fail with `message` from now on.
  void failOpening(const std::string& source, std::string message);
  // The natural size of the streams opened from now on (100 x 100 by default).
  void setNaturalSize(Size size);

  // Every source opened, in order.
  const std::vector<std::string>& opened() const;
  // Reads still waiting, oldest first, of streams still alive.
  std::vector<Read> pending() const;
  // Answers the oldest waiting read of `source` (of any source when empty)
  // with a frame of one colour at the size it asked for; false when none waits.
  // The player takes the answer when the loop next runs its microtasks.
  bool deliver(const std::string& source, Clock::Monotonic position, Clock::Monotonic duration,
               Color color = Color(0xFF000000));
  // Answers it with the end of the video, or with an error.
  bool end(const std::string& source = {});
  bool fail(const std::string& source, const std::string& message);

  struct Shared;

 private:
  std::shared_ptr<Shared> _shared;
};

}  // namespace tk::testing
