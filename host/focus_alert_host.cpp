/*
 * Checks the kind of each "play" call, adds it to a list the host can read back, then hands it to
 * the player.
 */
#include "host/focus_alert_host.hpp"

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace host {

FocusAlertHost::FocusAlertHost(std::shared_ptr<tk::BinaryMessenger> messenger, Player player)
    : _channel(kChannelName, std::move(messenger)), _played(std::make_shared<std::vector<std::string>>()) {
  // The closure owns the player and shares the list, and does not use this, so it needs no part of
  // the host object itself.
  _channel.setMethodCallHandler([player = std::move(player), played = _played](tk::MethodCall call) {
    if (call.method != "play") throw tk::MissingPluginException();
    const auto* map = call.arguments.getIf<tk::EncodableMap>();
    const auto* kindValue = map == nullptr ? nullptr : map->find("kind");
    const auto kind = kindValue == nullptr ? std::nullopt : kindValue->asString();
    if (!kind || !isAlertKind(*kind)) {
      throw tk::PlatformException("WRONG_ARGS", "play needs {\"kind\": breakStart, workStart or sessionEnd}");
    }
    // Recorded before the player runs, so a kind is listed even with an empty player.
    played->push_back(*kind);
    if (player) player(*kind);
  });
}

FocusAlertHost::~FocusAlertHost() { _channel.setMethodCallHandler(nullptr); }

bool FocusAlertHost::isAlertKind(std::string_view kind) {
  return kind == "breakStart" || kind == "workStart" || kind == "sessionEnd";
}

}  // namespace host
