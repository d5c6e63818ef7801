#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::plugins {

// A document the user chose. `path` is absent when the system hands out the
// document without a local file (a cloud entry not downloaded, for one).
struct PickedDocument {
  std::string name;
  std::uint64_t size = 0;
  std::optional<std::string> path;

  friend bool operator==(const PickedDocument&, const PickedDocument&) = default;
};

}  // namespace platform::plugins
