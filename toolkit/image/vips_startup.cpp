#include "toolkit/image/vips_startup.hpp"

#include <mutex>

#include <vips/vips8>

namespace tk {

bool startVips() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = VIPS_INIT("quorvel") == 0;
    // Decoded images are kept by their users; vips's cache would hold a second
    // copy and match later buffers by their address.
    if (started) vips_cache_set_max(0);
  });
  return started;
}

}  // namespace tk
