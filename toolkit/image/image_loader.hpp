#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"

namespace tk {

// Where an image's bytes come from: `source` is an asset path (relative to the
// app's asset folder) or an http/https address.
class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  virtual Future<std::vector<std::uint8_t>> load(const std::string& source) = 0;
};

}  // namespace tk
