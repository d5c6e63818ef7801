#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/image/image_loader.hpp"

namespace tk {

// Assets come from a folder, read on a worker; addresses go to `fetch`, which
// the app installs over its HTTP client.
class AssetImageLoader final : public ImageLoader {
 public:
  using Fetch = std::function<Future<std::vector<std::uint8_t>>(std::string url)>;

  explicit AssetImageLoader(std::filesystem::path assetRoot, Fetch fetch = {});

  // Fails for paths leaving the asset root (absolute, `..`), for addresses other
  // than http/https, and for addresses when no fetch is installed.
  Future<std::vector<std::uint8_t>> load(const std::string& source) override;

  static bool isAddress(std::string_view source);

 private:
  std::filesystem::path _assetRoot;
  Fetch _fetch;
};

}  // namespace tk
