#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/async/stream.hpp"

namespace platform::plugins {

// The links that open the app (custom-scheme and universal links), as the
// system hands them over: whole link texts.
class AppLinks {
 public:
  AppLinks() = default;
  AppLinks(const AppLinks&) = delete;
  AppLinks& operator=(const AppLinks&) = delete;
  virtual ~AppLinks() = default;

  // The link that launched the app, the same at every call; nothing when the
  // app was opened otherwise. Fails when the host cannot be asked.
  virtual tk::Future<std::optional<std::string>> getInitialLink() = 0;
  // The links opened while the app runs, in the order the system gives them;
  // never the launch link. A broadcast stream, so several parts may listen.
  virtual tk::Stream<std::string> uriLinkStream() = 0;
};

}  // namespace platform::plugins
