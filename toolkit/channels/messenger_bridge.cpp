/*
 * Connects two messenger ends in one process through a shared hub with one handler table per side.
 * send posts the message to the current event loop, where the other side's handler is looked up
 * and run; the reply comes back in a second post that completes the sender's future. Ends and
 * queued messages share ownership of the hub, so it outlives the bridge while they need it.
 */
#include "toolkit/channels/messenger_bridge.hpp"

#include <map>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"

namespace tk {

struct MessengerBridge::Hub {
  // handlers[0]: the app's, handlers[1]: the host's.
  std::map<std::string, BinaryMessageHandler, std::less<>> handlers[2];
};

class MessengerBridge::End final : public BinaryMessenger {
 public:
  End(std::shared_ptr<Hub> hub, int side) : _hub(std::move(hub)), _side(side) {}

  Future<std::optional<ByteBuffer>> send(std::string channel, ByteBuffer message) override {
    auto& loop = EventLoop::current();
    Completer<std::optional<ByteBuffer>> completer;
    auto future = completer.future();
    BinaryReply reply([loop = &loop, completer](std::optional<ByteBuffer> answer) mutable {
      // A reply dropped while the loop shuts down has nobody left to tell.
      if (EventLoop::currentOrNull() == loop && loop->isShuttingDown()) return;
      loop->postFromAnyThread([completer = std::move(completer), answer = std::move(answer)]() mutable {
        completer.complete(std::move(answer));
      });
    });
    // The handler is looked up when the task runs, not when send is called, so one registered in
    // between still gets the message. Side 0 targets 1 - 0 = 1, side 1 targets 0.
    loop.post([hub = _hub, target = 1 - _side, channel = std::move(channel), message = std::move(message),
               reply = std::move(reply)]() mutable {
      auto it = hub->handlers[target].find(channel);
      if (it == hub->handlers[target].end()) return;  // the dropped reply answers "unhandled"
      // A copy: the handler may replace or remove itself.
      auto handler = it->second;
      try {
        handler(std::move(message), std::move(reply));
      } catch (const std::exception& e) {
        Log::console("[Channels] handler of {} failed: {}", channel, e.what());
      } catch (...) {
        Log::console("[Channels] handler of {} failed", channel);
      }
    });
    return future;
  }

  void setMessageHandler(std::string channel, BinaryMessageHandler handler) override {
    auto& table = _hub->handlers[_side];
    if (handler) {
      table.insert_or_assign(std::move(channel), std::move(handler));
    } else if (auto it = table.find(channel); it != table.end()) {
      auto old = std::move(it->second);  // destroyed after the erase: it may hold anything
      table.erase(it);
    }
  }

  bool hasMessageHandler(std::string_view channel) const override {
    return _hub->handlers[_side].find(channel) != _hub->handlers[_side].end();
  }

 private:
  std::shared_ptr<Hub> _hub;
  int _side;
};

MessengerBridge::MessengerBridge()
    : _hub(std::make_shared<Hub>()),
      _app(std::make_shared<End>(_hub, 0)),
      _host(std::make_shared<End>(_hub, 1)) {}

MessengerBridge::~MessengerBridge() {
  // Handlers may own ends, which own the hub: a cycle that would keep them all alive. Each table
  // is already empty when its handlers are destroyed at the end of the pass, so a destructor that
  // reaches the table finds nothing half removed.
  for (auto& table : _hub->handlers) {
    auto dropped = std::move(table);
    table.clear();
  }
}

}  // namespace tk
