#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/plugins/save_dialog.hpp"

namespace platform::plugins {

// Records every request and answers what the test scripted: by default it
// writes the file under `directory` (its name reduced to the last path
// part) and answers its path; `cancel` answers none, `error` an error text.
class RecordingSaveDialog final : public SaveDialog {
 public:
  explicit RecordingSaveDialog(std::filesystem::path directory) : _directory(std::move(directory)) {}

  tk::Future<tl::expected<std::optional<std::string>, std::string>> saveFile(SaveDialogRequest request) override {
    using Result = tl::expected<std::optional<std::string>, std::string>;
    requests.push_back(request);
    if (error) return tk::Future<Result>::value(Result(tl::unexpect, *error));
    if (cancel) return tk::Future<Result>::value(Result(std::nullopt));
    const auto name = std::filesystem::path(request.fileName).filename();
    if (name.empty()) return tk::Future<Result>::value(Result(tl::unexpect, "no file name"));
    std::filesystem::create_directories(_directory);
    const auto path = _directory / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(request.bytes.data()), static_cast<std::streamsize>(request.bytes.size()));
    if (!out) return tk::Future<Result>::value(Result(tl::unexpect, "cannot write " + path.string()));
    return tk::Future<Result>::value(Result(path.string()));
  }

  bool cancel = false;
  std::optional<std::string> error;
  std::vector<SaveDialogRequest> requests;

 private:
  std::filesystem::path _directory;
};

}  // namespace platform::plugins
