#pragma once

#include <string>

#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The host's store of what the home-screen widgets show.
class HomeWidget {
 public:
  HomeWidget() = default;
  HomeWidget(const HomeWidget&) = delete;
  HomeWidget& operator=(const HomeWidget&) = delete;
  virtual ~HomeWidget() = default;

  // Keeps `snapshotJson` for the widgets, in place of the one kept before.
  virtual tk::Future<void> update(std::string snapshotJson) = 0;
  // Forgets the kept snapshot: the widgets then ask the user to open the app.
  virtual tk::Future<void> clear() = 0;
};

}  // namespace platform::plugins
