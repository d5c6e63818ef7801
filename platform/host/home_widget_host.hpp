#pragma once

#include <memory>
#include <string_view>

#include "platform/host/app_group_store.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "home_widget": keeps the app's snapshot text in the
// app-group store under "home_widget_snapshot", where the widgets extension
// reads it.
//   "update" (a text): stores it as it is.
//   "clear": removes it.
// Another argument type answers "WRONG_ARGS"; a store that cannot be opened
// or written answers "STORE_UNAVAILABLE" or "STORE_FAILED"; other methods are
// not implemented. Serves the channel while it lives.
class HomeWidgetHost {
 public:
  static constexpr const char* kChannelName = "home_widget";
  static constexpr std::string_view kSnapshotKey = "home_widget_snapshot";

  HomeWidgetHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::shared_ptr<AppGroupStore> store);
  ~HomeWidgetHost();
  HomeWidgetHost(const HomeWidgetHost&) = delete;
  HomeWidgetHost& operator=(const HomeWidgetHost&) = delete;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host
