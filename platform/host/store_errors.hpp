#pragma once

#include <string>
#include <tl/expected.hpp>

#include "platform/host/app_group_store.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

// The open suite; answers "STORE_UNAVAILABLE" with the reason otherwise.
inline ios::UserDefaults& openAppGroupDefaults(AppGroupStore& store) {
  auto* defaults = store.defaults();
  if (defaults == nullptr) throw tk::PlatformException("STORE_UNAVAILABLE", store.failure());
  return *defaults;
}

// A failed write answers "STORE_FAILED" with what went wrong.
inline void checkAppGroupWrite(const tl::expected<void, std::string>& written) {
  if (!written) throw tk::PlatformException("STORE_FAILED", written.error());
}

}  // namespace platform::host
