#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "devbackend/backend.hpp"

namespace devbackend {

struct SeedUser {
  std::string email;
  bool created = false;
};

// Loads a fixture data set: users (with profile, folders and sheets) and rows
// of reference tables. What is already there is left alone, so a seed can be
// loaded at every start.
class SeedLoader {
 public:
  static tl::expected<std::vector<SeedUser>, std::string> load(Backend& backend, const std::filesystem::path& file);
};

}  // namespace devbackend
