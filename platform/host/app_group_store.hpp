#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ios/user_defaults.hpp"

namespace platform::host {

// The app-group suite the host shares with the widgets extension: where the
// host keeps what the extension shows. Opened once; a suite that cannot be
// opened keeps its reason and fails every use with it.
class AppGroupStore {
 public:
  // The build setting QUORVEL_APP_GROUP, the identifier the extension reads too.
  static std::string_view defaultAppGroup();

  // `directory` holds the app group's shared files.
  explicit AppGroupStore(std::filesystem::path directory, std::string appGroup = std::string{defaultAppGroup()});

  [[nodiscard]] const std::string& appGroup() const { return _appGroup; }
  // The suite, or null when it could not be opened (see failure()).
  [[nodiscard]] ios::UserDefaults* defaults() { return _defaults.get(); }
  [[nodiscard]] const std::string& failure() const { return _failure; }

 private:
  std::string _appGroup;
  std::unique_ptr<ios::UserDefaults> _defaults;
  std::string _failure;
};

}  // namespace platform::host
