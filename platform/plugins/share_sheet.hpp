#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/plugins/share_origin.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The system's share sheet.
class ShareSheet {
 public:
  ShareSheet() = default;
  ShareSheet(const ShareSheet&) = delete;
  ShareSheet& operator=(const ShareSheet&) = delete;
  virtual ~ShareSheet() = default;

  // Shows the sheet offering `text`, anchored at `origin`; completes when the
  // sheet closes (shared or dismissed). Fails when it could not be shown.
  virtual tk::Future<void> share(std::string text, ShareOrigin origin) = 0;
  // Shows the sheet offering the file `fileName` holding `bytes` (saved or
  // sent elsewhere by the user); completes when the sheet closes.
  virtual tk::Future<void> shareFile(std::vector<std::uint8_t> bytes, std::string fileName, ShareOrigin origin) = 0;
};

}  // namespace platform::plugins
