/*
 * Forwards messages to an inner messenger and runs callbacks after chosen method calls have been
 * replied to. When a handler is set on a channel that already has a watch, a wrapper goes to the
 * inner messenger in its place. The wrapper decodes the message, looks up matching watches and
 * gives the handler a reply that also runs their callbacks. A handler set on an unwatched channel
 * is passed on as it is.
 */
#include "host/messenger_tap.hpp"

#include <vector>

#include "toolkit/channels/standard_method_codec.hpp"

namespace host {

MessengerTap::MessengerTap(std::shared_ptr<tk::BinaryMessenger> inner)
    : _inner(std::move(inner)), _watches(std::make_shared<Watches>()) {}

void MessengerTap::watch(std::string channel, std::string method, std::function<void()> onAnswered) {
  _watches->emplace(std::move(channel), Watch{std::move(method), std::move(onAnswered)});
}

tk::Future<std::optional<tk::ByteBuffer>> MessengerTap::send(std::string channel, tk::ByteBuffer message) {
  return _inner->send(std::move(channel), std::move(message));
}

void MessengerTap::setMessageHandler(std::string channel, tk::BinaryMessageHandler handler) {
  if (!handler || !_watches->contains(channel)) {
    _inner->setMessageHandler(std::move(channel), std::move(handler));
    return;
  }
  // The inner messenger can hold this wrapper longer than the tap lives, so the watches are held
  // weakly; once they are gone, messages just go to the handler.
  auto wrapped = [handler = std::move(handler), channel, weak = std::weak_ptr(_watches)](tk::ByteBuffer message,
                                                                                         tk::BinaryReply reply) {
    const auto watches = weak.lock();
    const auto call = tk::StandardMethodCodec::decodeMethodCall(message);
    std::vector<std::function<void()>> toRun;
    if (watches && call) {
      const auto [first, last] = watches->equal_range(channel);
      for (auto it = first; it != last; ++it) {
        // The callback is copied, so a late answer can still run it after the watches are gone.
        if (it->second.method.empty() || it->second.method == call->method) toRun.push_back(it->second.onAnswered);
      }
    }
    if (toRun.empty()) {
      handler(std::move(message), std::move(reply));
      return;
    }
    handler(std::move(message), tk::BinaryReply([reply = std::move(reply), toRun = std::move(toRun)](
                                                    std::optional<tk::ByteBuffer> answer) mutable {
              // The reply goes first, so watchers run with the answer already handed over.
              reply(std::move(answer));
              for (const auto& run : toRun) {
                if (run) run();
              }
            }));
  };
  _inner->setMessageHandler(std::move(channel), std::move(wrapped));
}

bool MessengerTap::hasMessageHandler(std::string_view channel) const { return _inner->hasMessageHandler(channel); }

}  // namespace host
