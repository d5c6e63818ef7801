#pragma once

#include <functional>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/event_sink.hpp"

namespace tk {

// What the producing side of an event channel does when a listener comes and
// goes. onListen may throw PlatformException to refuse the listener.
struct StreamHandler {
  std::function<void(const EncodableValue& arguments, EventSink sink)> onListen;
  std::function<void(const EncodableValue& arguments)> onCancel;
};

}  // namespace tk
