/*
 * Answers the "create" and "dispose" calls on the platform views channel and records the outcome.
 * The channel's handler shares ownership of the state with the registry; factories are found there
 * by view type, and views are kept in creation order. Disposed views are marked and not erased, so
 * one id can have several records and each lookup decides which one counts.
 */
#include "toolkit/channels/platform_view_registry.hpp"

#include <algorithm>
#include <map>

#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/channels/standard_message_codec.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

struct PlatformViewRegistry::State {
  std::map<std::string, Factory, std::less<>> factories;
  std::vector<View> views;

  // Finds the live view only, so an id is free for a new view once its old one is disposed. The
  // pointer is good until views next grows.
  View* find(std::int64_t id) {
    auto it = std::find_if(views.begin(), views.end(), [&](const View& v) { return v.id == id && !v.disposed; });
    return it == views.end() ? nullptr : &*it;
  }

  // Refuses by throwing, before the view is recorded: a bad argument, an unregistered type, a live
  // id, unreadable params or a factory that throws adds no record.
  EncodableValue create(const EncodableValue& arguments) {
    const auto* map = arguments.getIf<EncodableMap>();
    const auto* id = map != nullptr ? map->find("id") : nullptr;
    const auto* type = map != nullptr ? map->find("viewType") : nullptr;
    if (id == nullptr || !id->asInt() || type == nullptr || !type->is<std::string>()) {
      throw PlatformException("error", "create needs an id and a viewType");
    }
    const auto& viewType = type->get<std::string>();
    auto factory = factories.find(viewType);
    if (factory == factories.end()) {
      throw PlatformException("error", "Trying to create a platform view of unregistered type: " + viewType);
    }
    if (find(*id->asInt()) != nullptr) {
      throw PlatformException("error", "Trying to create an already created platform view, view id: " +
                                           std::to_string(*id->asInt()));
    }
    View view{*id->asInt(), viewType, {}};
    // Missing and null params both leave creationParams null; anything else must be a byte array
    // holding a separately encoded message.
    if (const auto* params = map->find("params"); params != nullptr && !params->isNull()) {
      const auto* bytes = params->getIf<std::vector<std::uint8_t>>();
      if (bytes == nullptr) throw PlatformException("error", "params must be the encoded creation parameters");
      auto decoded = StandardMessageCodec::decodeMessage(*bytes);
      if (!decoded) throw PlatformException("error", "creation parameters: " + decoded.error());
      view.creationParams = std::move(*decoded);
    }
    // A type registered without a factory function can still be created; its views are just
    // recorded.
    if (factory->second) factory->second(view);
    views.push_back(std::move(view));
    return {};
  }

  EncodableValue dispose(const EncodableValue& arguments) {
    const auto id = arguments.asInt();
    // A second dispose of the same view throws, as find skips the marked record.
    auto* view = id ? find(*id) : nullptr;
    if (view == nullptr) {
      throw PlatformException("error", "Trying to dispose a platform view with unknown id: " + arguments.debugString());
    }
    view->disposed = true;
    return {};
  }
};

PlatformViewRegistry::PlatformViewRegistry(std::shared_ptr<BinaryMessenger> hostMessenger)
    : _state(std::make_shared<State>()),
      _channel(std::string(SystemChannels::platformViews), std::move(hostMessenger)) {
  _channel.setMethodCallHandler([state = _state](MethodCall call) -> EncodableValue {
    if (call.method == "create") return state->create(call.arguments);
    if (call.method == "dispose") return state->dispose(call.arguments);
    throw MissingPluginException();
  });
}

PlatformViewRegistry::~PlatformViewRegistry() { _channel.setMethodCallHandler(nullptr); }

bool PlatformViewRegistry::registerViewFactory(std::string viewType, Factory factory) {
  return _state->factories.try_emplace(std::move(viewType), std::move(factory)).second;
}

const std::vector<PlatformViewRegistry::View>& PlatformViewRegistry::views() const { return _state->views; }

std::optional<PlatformViewRegistry::View> PlatformViewRegistry::view(std::int64_t id) const {
  // Searches from the newest: if id 3 was made, disposed and made again, there are two records and
  // the later one is returned. Unlike find, this also returns disposed views.
  auto it = std::find_if(_state->views.rbegin(), _state->views.rend(), [&](const View& v) { return v.id == id; });
  if (it == _state->views.rend()) return std::nullopt;
  return *it;
}

}  // namespace tk
