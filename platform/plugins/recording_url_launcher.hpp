#pragma once

#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plugins/url_launcher.hpp"

namespace platform::plugins {

// Opens every link the test allowed (all of them by default) and records the
// questions and the openings; `fail` makes both calls fail instead.
class RecordingUrlLauncher final : public UrlLauncher {
 public:
  tk::Future<bool> canLaunch(std::string url) override {
    asked.push_back(url);
    if (_failure) return tk::Future<bool>::error(_failure);
    return tk::Future<bool>::value(allows(url));
  }
  tk::Future<bool> launch(std::string url) override {
    if (_failure) return tk::Future<bool>::error(_failure);
    if (!allows(url)) return tk::Future<bool>::value(false);
    launched.push_back(std::move(url));
    return tk::Future<bool>::value(true);
  }

  // Only these links open from now on.
  void allowOnly(std::set<std::string> urls) {
    _allowed = std::move(urls);
    _allowAll = false;
  }
  void fail(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  std::vector<std::string> asked;
  std::vector<std::string> launched;

 private:
  bool allows(const std::string& url) const { return _allowAll || _allowed.contains(url); }

  bool _allowAll = true;
  std::set<std::string> _allowed;
  std::exception_ptr _failure;
};

}  // namespace platform::plugins
