#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

#include "toolkit/ui/build_context.hpp"

namespace quorvel {

// The app's own folder for files that live only until an upload or a share
// has answered; provided at the app's root.
struct AppTemporaryDirectory {
  std::filesystem::path path;

  // The provided folder (created when missing), else the system's; "." when
  // neither can be had, so a caller still gets a writable-looking place and
  // reports the write's own failure.
  static std::filesystem::path of(tk::BuildContext& context) {
    std::error_code error;
    if (auto provided = context.maybeReadShared<AppTemporaryDirectory>(); provided && !provided->path.empty()) {
      std::filesystem::create_directories(provided->path, error);
      if (!error) return provided->path;
    }
    auto system = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path(".") : system;
  }
};

}  // namespace quorvel
