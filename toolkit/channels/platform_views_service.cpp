/*
 * Numbers native views on the app's side and asks the host to create or dispose them, each through
 * a coroutine that holds its own copy of the channel.
 */
#include "toolkit/channels/platform_views_service.hpp"

#include "toolkit/channels/standard_message_codec.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

namespace {

// The host's answer is not used; awaiting it lets a refusal surface as an exception before the id
// is returned.
Future<std::int64_t> createView(MethodChannel channel, std::int64_t id, EncodableMap arguments) {
  co_await channel.invokeMethod("create", std::move(arguments));
  co_return id;
}

Future<void> disposeView(MethodChannel channel, std::int64_t id) { co_await channel.invokeMethod("dispose", id); }

}  // namespace

PlatformViewsService::PlatformViewsService(std::shared_ptr<BinaryMessenger> messenger)
    : _channel(std::string(SystemChannels::platformViews), std::move(messenger)) {}

Future<std::int64_t> PlatformViewsService::create(std::string viewType, EncodableValue creationParams) {
  // Taken before the call is sent, so overlapping creates get different ids; a refused create
  // still uses its id up.
  const auto id = _nextId++;
  EncodableMap arguments{{"id", id}, {"viewType", std::move(viewType)}};
  if (!creationParams.isNull()) arguments.insertOrAssign("params", StandardMessageCodec::encodeMessage(creationParams));
  return createView(_channel, id, std::move(arguments));
}

Future<void> PlatformViewsService::dispose(std::int64_t id) const { return disposeView(_channel, id); }

}  // namespace tk
