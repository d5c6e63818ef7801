#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/plugins/share_sheet.hpp"
#include "toolkit/async/completer.hpp"

namespace platform::plugins {

// Records every sheet shown and keeps it open until the test closes it
// (`closeAll`), or closes it at once with `closeAtOnce`; `fail` refuses to show.
class RecordingShareSheet final : public ShareSheet {
 public:
  struct Shown {
    std::string text;
    ShareOrigin origin;
  };

  tk::Future<void> share(std::string text, ShareOrigin origin) override {
    if (_failure) return tk::Future<void>::error(_failure);
    shown.push_back({std::move(text), origin});
    if (closeAtOnce) return tk::Future<void>::value();
    tk::Completer<void> completer;
    auto future = completer.future();
    _open.push_back(std::move(completer));
    return future;
  }

  void closeAll() {
    auto open = std::move(_open);
    _open.clear();
    for (auto& completer : open) completer.complete();
  }
  void fail(const std::string& message) { _failure = std::make_exception_ptr(std::runtime_error(message)); }

  bool closeAtOnce = false;
  std::vector<Shown> shown;

 private:
  std::vector<tk::Completer<void>> _open;
  std::exception_ptr _failure;
};

}  // namespace platform::plugins
