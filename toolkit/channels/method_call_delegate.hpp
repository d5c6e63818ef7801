#pragma once

#include "toolkit/async/future.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"

namespace tk {

// What a plug-in implements to serve a method channel it registered. Each call
// answers on its own: a value (null for none), PlatformException for an error
// answer, MissingPluginException for "not implemented". Calls may overlap.
class MethodCallDelegate {
 public:
  MethodCallDelegate() = default;
  MethodCallDelegate(const MethodCallDelegate&) = delete;
  MethodCallDelegate& operator=(const MethodCallDelegate&) = delete;
  virtual ~MethodCallDelegate() = default;

  virtual Future<EncodableValue> handle(MethodCall call) = 0;
};

}  // namespace tk
