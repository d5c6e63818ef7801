/*
 * Opens the suite in the constructor and keeps either the opened defaults or the error text.
 */
#include "platform/host/app_group_store.hpp"

#ifndef QUORVEL_APP_GROUP
#error "QUORVEL_APP_GROUP must name the app group shared with the widgets extension"
#endif

namespace platform::host {

std::string_view AppGroupStore::defaultAppGroup() { return QUORVEL_APP_GROUP; }

AppGroupStore::AppGroupStore(std::filesystem::path directory, std::string appGroup) : _appGroup(std::move(appGroup)) {
  // Uses the member for the name, because the parameter has already been moved from.
  auto suite = ios::UserDefaults::suite(std::move(directory), _appGroup);
  if (suite) {
    _defaults = std::make_unique<ios::UserDefaults>(std::move(*suite));
  } else {
    _failure = std::move(suite.error());
  }
}

}  // namespace platform::host
