#pragma once

#include <span>
#include <string>

#include "app/lib/domains/shared/constants/asset_entry.hpp"

namespace quorvel {

// The path of the app's one video inside the asset bundle, built on its first
// read and kept.
class CustomVideos {
 public:
  CustomVideos() = delete;

  // The animated logo the start view plays.
  static const std::string& logoAnimated();

  static std::span<const AssetEntry> entries();
};

}  // namespace quorvel
