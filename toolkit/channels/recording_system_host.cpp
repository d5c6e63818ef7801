/*
 * Stands in for the device end of the platform and text-input channels. An incoming call is first
 * appended to a log and then applied to a small in-memory state, which the accessors read back.
 * The constructor installs one handler per channel and the destructor removes both by channel
 * name. Dismissing the edit menu or picking one of its items runs the other way, as a call sent to
 * the app over the same messenger.
 */
#include "toolkit/channels/recording_system_host.hpp"

#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

// Held by shared_ptr and captured by both channel handlers, so a handler that is still referenced
// somewhere keeps its state valid.
struct RecordingSystemHost::State {
  std::vector<Call> calls;
  std::optional<std::string> clipboard;
  std::vector<std::string> orientations;
  EncodableValue overlayStyle;
  bool keyboardVisible = false;
  bool contextMenuShown = false;

  EncodableValue platform(const MethodCall& call) {
    const auto& method = call.method;
    // Vibrations change no state; the entry in calls is their only trace, and haptics() reads it
    // from there.
    if (method == "HapticFeedback.vibrate") return {};
    if (method == "ContextMenu.show" || method == "ContextMenu.hide") {
      contextMenuShown = method == "ContextMenu.show";
      return {};
    }
    if (method == "Clipboard.setData") {
      const auto* map = call.arguments.getIf<EncodableMap>();
      const auto* text = map != nullptr ? map->find("text") : nullptr;
      // A missing map, a missing "text" key and a non-string are refused, but an explicit null
      // passes and empties the clipboard.
      if (text == nullptr || !(text->is<std::string>() || text->isNull())) {
        throw PlatformException("error", "Clipboard.setData needs {\"text\": string}");
      }
      clipboard = text->asString();
      return {};
    }
    if (method == "Clipboard.getData") {
      if (!clipboard) return {};
      return EncodableMap{{"text", *clipboard}};
    }
    // An empty string counts as no strings here, although getData still returns it.
    if (method == "Clipboard.hasStrings") return EncodableMap{{"value", clipboard.has_value() && !clipboard->empty()}};
    if (method == "SystemChrome.setPreferredOrientations") {
      const auto* list = call.arguments.getIf<EncodableList>();
      if (list == nullptr) throw PlatformException("error", "orientations must be a list");
      // Names are gathered in a local list first, so a bad item leaves the earlier orientations
      // untouched: for ["a", 5] the second item throws before the assignment below.
      std::vector<std::string> names;
      for (const auto& item : *list) {
        auto name = item.asString();
        if (!name) throw PlatformException("error", "orientation names must be strings");
        names.push_back(std::move(*name));
      }
      orientations = std::move(names);
      return {};
    }
    if (method == "SystemChrome.setSystemUIOverlayStyle") {
      overlayStyle = call.arguments;
      return {};
    }
    throw MissingPluginException();
  }

  EncodableValue textInput(const MethodCall& call) {
    if (call.method == "TextInput.show") {
      keyboardVisible = true;
      return {};
    }
    if (call.method == "TextInput.hide") {
      keyboardVisible = false;
      return {};
    }
    throw MissingPluginException();
  }
};

RecordingSystemHost::RecordingSystemHost(std::shared_ptr<BinaryMessenger> hostMessenger)
    : _state(std::make_shared<State>()), _messenger(std::move(hostMessenger)) {
  MethodChannel(std::string(SystemChannels::platform), _messenger)
      .setMethodCallHandler([state = _state](MethodCall call) -> EncodableValue {
        // Logged before dispatch so that calls which end in an exception are recorded too. The
        // call is copied because the next line still needs it.
        state->calls.push_back({std::string(SystemChannels::platform), call});
        return state->platform(call);
      });
  MethodChannel(std::string(SystemChannels::textInput), _messenger)
      .setMethodCallHandler([state = _state](MethodCall call) -> EncodableValue {
        state->calls.push_back({std::string(SystemChannels::textInput), call});
        return state->textInput(call);
      });
}

RecordingSystemHost::~RecordingSystemHost() {
  _messenger->setMessageHandler(std::string(SystemChannels::platform), nullptr);
  _messenger->setMessageHandler(std::string(SystemChannels::textInput), nullptr);
}

// The reference is to the live log: later calls append to it and clearCalls empties it, so copy
// what must be kept.
const std::vector<RecordingSystemHost::Call>& RecordingSystemHost::calls() const { return _state->calls; }

std::vector<EncodableValue> RecordingSystemHost::argumentsOf(std::string_view method) const {
  std::vector<EncodableValue> out;
  for (const auto& c : _state->calls) {
    // Matches on the method name alone, whichever channel the call came through.
    if (c.call.method == method) out.push_back(c.call.arguments);
  }
  return out;
}

std::optional<std::string> RecordingSystemHost::clipboardText() const { return _state->clipboard; }
void RecordingSystemHost::setClipboardText(std::optional<std::string> text) { _state->clipboard = std::move(text); }
std::vector<std::string> RecordingSystemHost::preferredOrientations() const { return _state->orientations; }
EncodableValue RecordingSystemHost::systemUiOverlayStyle() const { return _state->overlayStyle; }
bool RecordingSystemHost::isKeyboardVisible() const { return _state->keyboardVisible; }
bool RecordingSystemHost::isContextMenuShown() const { return _state->contextMenuShown; }

Future<void> RecordingSystemHost::dismissContextMenu() {
  // Cleared before the message is sent, so the app's handler already sees the menu as gone.
  _state->contextMenuShown = false;
  co_await MethodChannel(std::string(SystemChannels::platform), _messenger)
      .invokeMethod("ContextMenu.onDismissSystemContextMenu");
}

Future<void> RecordingSystemHost::performContextMenuItem(int index) {
  // The index is sent unchecked and the menu stays marked as shown; SystemContextMenu ignores an
  // index outside its items.
  co_await MethodChannel(std::string(SystemChannels::platform), _messenger)
      .invokeMethod("ContextMenu.onPerformItem", EncodableValue(index));
}

// Empties the log only; clipboard, orientations, overlay style and the two flags keep their
// values.
void RecordingSystemHost::clearCalls() { _state->calls.clear(); }

}  // namespace tk
