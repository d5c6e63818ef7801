/*
 * Stores or removes one snapshot text in the app-group store when the app asks. The handler shares
 * ownership of the store, opens its defaults for each call and hands the outcome of the write to
 * checkAppGroupWrite.
 */
#include "platform/host/home_widget_host.hpp"

#include "platform/host/store_errors.hpp"

namespace platform::host {

HomeWidgetHost::HomeWidgetHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::shared_ptr<AppGroupStore> store)
    : _channel(kChannelName, std::move(messenger)) {
  _channel.setMethodCallHandler([store = std::move(store)](tk::MethodCall call) {
    if (call.method == "update") {
      const auto text = call.arguments.asString();
      // Checked before the store is opened, so a wrong argument leaves the old snapshot.
      if (!text) throw tk::PlatformException("WRONG_ARGS", "update takes the snapshot's JSON text");
      checkAppGroupWrite(openAppGroupDefaults(*store).setString(kSnapshotKey, *text));
    } else if (call.method == "clear") {
      checkAppGroupWrite(openAppGroupDefaults(*store).removeObject(kSnapshotKey));
    } else {
      throw tk::MissingPluginException();
    }
  });
}

HomeWidgetHost::~HomeWidgetHost() { _channel.setMethodCallHandler(nullptr); }

}  // namespace platform::host
