#pragma once

#include <string>

#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The system's opening of links (web pages, mail, phone calls).
class UrlLauncher {
 public:
  UrlLauncher() = default;
  UrlLauncher(const UrlLauncher&) = delete;
  UrlLauncher& operator=(const UrlLauncher&) = delete;
  virtual ~UrlLauncher() = default;

  // Whether the system would open `url`.
  virtual tk::Future<bool> canLaunch(std::string url) = 0;
  // Opens `url`; false when the system refused it. Fails when the host could
  // not be asked or answered nonsense.
  virtual tk::Future<bool> launch(std::string url) = 0;
};

}  // namespace platform::plugins
