/*
 * Both typed calls go through invoke(), which picks the messenger and makes the channel call; the
 * two coroutines then wait for the raw answer and reshape it.
 */
#include "packages/vorlix_core/vorlix_method_channel_base.hpp"

#include "toolkit/channels/default_binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"

namespace vorlix {

namespace vorlix_method_channel_base_detail {

// Taken by value, so the coroutine's own frame holds the future while it is suspended.
tk::Future<void> discard(tk::Future<tk::EncodableValue> answer) { co_await answer; }

// Errors of the call are not caught here; fromMap() only sees an answer that arrived.
tk::Future<VorlixInitResult> readInitResult(tk::Future<tk::EncodableValue> answer) {
  co_return VorlixInitResult::fromMap(co_await answer);
}

}  // namespace vorlix_method_channel_base_detail

tk::Future<tk::EncodableValue> VorlixMethodChannelBase::invoke(std::string method, tk::EncodableValue arguments) const {
  // The default is not stored in _messenger, so the next call looks it up again.
  auto messenger = _messenger ? _messenger : tk::defaultBinaryMessenger();
  if (!messenger) {
    return tk::Future<tk::EncodableValue>::error(
        tk::MissingPluginException("No implementation found for method " + method + " on channel " + _name));
  }
  return tk::MethodChannel(_name, std::move(messenger)).invokeMethod(std::move(method), std::move(arguments));
}

tk::Future<void> VorlixMethodChannelBase::send(std::string method, tk::EncodableValue arguments) const {
  return vorlix_method_channel_base_detail::discard(invoke(std::move(method), std::move(arguments)));
}

tk::Future<VorlixInitResult> VorlixMethodChannelBase::invokeInitialize(tk::EncodableValue arguments) const {
  return vorlix_method_channel_base_detail::readInitResult(invoke("initialize", std::move(arguments)));
}

}  // namespace vorlix
