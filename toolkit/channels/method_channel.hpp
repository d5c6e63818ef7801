#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace tk {

// Named method calls over a binary messenger with the standard method codec.
// The same class serves both ends: one side invokes, the other handles. A
// channel is a light value (a name and a messenger) and may be copied freely.
class MethodChannel {
 public:
  using Handler = std::function<Future<EncodableValue>(MethodCall call)>;

  MethodChannel(std::string name, std::shared_ptr<BinaryMessenger> messenger)
      : _name(std::move(name)), _messenger(std::move(messenger)) {}

  [[nodiscard]] const std::string& name() const noexcept { return _name; }
  [[nodiscard]] const std::shared_ptr<BinaryMessenger>& messenger() const noexcept { return _messenger; }

  // The result, or an error: PlatformException when the other side answered
  // one, MissingPluginException when nobody there implements the method,
  // MessageCodecException when the answer cannot be decoded.
  Future<EncodableValue> invokeMethod(std::string method, EncodableValue arguments = {}) const;

  // Handles the other side's calls. The handler may answer at once (any value
  // an EncodableValue is made from, or nothing for null) or later (a
  // Future<EncodableValue>). Throwing PlatformException answers that error;
  // MissingPluginException answers "not implemented"; any other exception an
  // error with the code "error" and its text.
  template <class F>
    requires std::invocable<F&, MethodCall>
  void setMethodCallHandler(F handler) const {
    using R = std::invoke_result_t<F&, MethodCall>;
    if constexpr (std::is_same_v<R, Future<EncodableValue>>) {
      setHandler(Handler(std::move(handler)));
    } else if constexpr (std::is_void_v<R>) {
      setHandler([handler = std::move(handler)](MethodCall call) mutable {
        handler(std::move(call));
        return Future<EncodableValue>::value({});
      });
    } else {
      setHandler([handler = std::move(handler)](MethodCall call) mutable {
        return Future<EncodableValue>::value(EncodableValue(handler(std::move(call))));
      });
    }
  }
  // Removes the handler: calls are then answered "not implemented".
  void setMethodCallHandler(std::nullptr_t) const;

 private:
  void setHandler(Handler handler) const;

  std::string _name;
  std::shared_ptr<BinaryMessenger> _messenger;
};

}  // namespace tk
