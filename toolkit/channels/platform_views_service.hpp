#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// Asks the host for native views shown inside the app's tree. "create" carries
// {"id", "viewType", "params"}: the creation parameters encoded with the
// standard codec, as bytes (left out when null); "dispose" carries the id.
// Failures (an unknown view type) arrive as PlatformException.
class PlatformViewsService {
 public:
  explicit PlatformViewsService(std::shared_ptr<BinaryMessenger> messenger);

  // Completes with the new view's id once the host made it.
  Future<std::int64_t> create(std::string viewType, EncodableValue creationParams = {});
  Future<void> dispose(std::int64_t id) const;

 private:
  MethodChannel _channel;
  std::int64_t _nextId = 0;
};

}  // namespace tk
