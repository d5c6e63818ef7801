#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tl/expected.hpp"

namespace host {

// The local backend run in this process on a thread of its own, on a free
// port of 127.0.0.1, over the data it keeps in `dataDirectory` (seeded once
// from `seed`). Stops when destroyed.
class EmbeddedBackend {
 public:
  static tl::expected<std::unique_ptr<EmbeddedBackend>, std::string> start(std::filesystem::path dataDirectory,
                                                                           std::filesystem::path seed);
  virtual ~EmbeddedBackend() = default;
  [[nodiscard]] virtual std::string url() const = 0;
  [[nodiscard]] virtual std::string anonKey() const = 0;
};

}  // namespace host
