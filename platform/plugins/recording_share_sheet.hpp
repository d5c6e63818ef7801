#pragma once

#include <cstdint>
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
    // A shared file: its bytes and name (both empty for a text).
    std::vector<std::uint8_t> bytes;
    std::string fileName;
  };

  tk::Future<void> share(std::string text, ShareOrigin origin) override {
    return open({std::move(text), origin, {}, {}});
  }
  tk::Future<void> shareFile(std::vector<std::uint8_t> bytes, std::string fileName, ShareOrigin origin) override {
    return open({{}, origin, std::move(bytes), std::move(fileName)});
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
  tk::Future<void> open(Shown sheet) {
    if (_failure) return tk::Future<void>::error(_failure);
    shown.push_back(std::move(sheet));
    if (closeAtOnce) return tk::Future<void>::value();
    tk::Completer<void> completer;
    auto future = completer.future();
    _open.push_back(std::move(completer));
    return future;
  }

  std::vector<tk::Completer<void>> _open;
  std::exception_ptr _failure;
};

}  // namespace platform::plugins
