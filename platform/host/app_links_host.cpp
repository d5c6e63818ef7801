/*
 * Answers the launch link on a method channel and passes later links to an event stream through
 * one queue. A link that is opened goes into the queue, which drains at once if a listener is
 * active and otherwise when the next one registers. The channel handlers hold the shared state
 * weakly, so they do not keep it alive once the host is gone.
 */
#include "platform/host/app_links_host.hpp"

#include <deque>
#include <utility>

#include "platform/plugins/channel_app_links.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/event_sink.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"

namespace platform::host {

using plugins::ChannelAppLinks;

struct AppLinksHost::State {
  std::optional<std::string> launchLink;
  std::optional<tk::EventSink> sink;
  std::deque<std::string> waiting;
  int initialLinkRequests = 0;

  // A sink can still be held after it has stopped being active, so both are tested.
  bool listening() const { return sink && sink->isActive(); }

  // Checks the listener again before each link, so that links still queued when it goes away stay
  // for the next one.
  void deliverWaiting() {
    while (listening() && !waiting.empty()) {
      sink->success(std::move(waiting.front()));
      waiting.pop_front();
    }
  }
};

AppLinksHost::AppLinksHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::optional<std::string> launchLink)
    : _messenger(std::move(messenger)), _state(std::make_shared<State>()) {
  _state->launchLink = std::move(launchLink);
  std::weak_ptr<State> weak = _state;
  tk::MethodChannel(ChannelAppLinks::kChannelName, _messenger)
      .setMethodCallHandler([weak](tk::MethodCall call) -> tk::EncodableValue {
        auto state = weak.lock();
        if (!state || call.method != "getInitialLink") throw tk::MissingPluginException();
        ++state->initialLinkRequests;
        // Copies the link rather than moving it, because later calls must get the same answer.
        // Without a launch link the reply is an empty value.
        return state->launchLink ? tk::EncodableValue(*state->launchLink) : tk::EncodableValue();
      });
  tk::EventChannel(ChannelAppLinks::kLinksChannelName, _messenger)
      .setStreamHandler({.onListen =
                             [weak](const tk::EncodableValue&, tk::EventSink events) {
                               auto state = weak.lock();
                               if (!state) return;
                               // The sink must be stored first, since deliverWaiting sends through
                               // it.
                               state->sink = std::move(events);
                               state->deliverWaiting();
                             },
                         .onCancel =
                             [weak](const tk::EncodableValue&) {
                               if (auto state = weak.lock()) state->sink.reset();
                             }});
}

AppLinksHost::~AppLinksHost() {
  // The messenger is shared and may outlive the host, so both handlers are taken off it here.
  _messenger->setMessageHandler(ChannelAppLinks::kChannelName, nullptr);
  _messenger->setMessageHandler(ChannelAppLinks::kLinksChannelName, nullptr);
}

void AppLinksHost::open(std::string link) {
  _state->waiting.push_back(std::move(link));
  // With 64 links waiting, a new one makes 65 and the oldest is dropped, leaving 64.
  if (_state->waiting.size() > kMaxWaitingLinks) {
    // The link itself is not logged: it may carry credentials.
    _state->waiting.pop_front();
    tk::Log::console("[AppLinks] the app is not listening: the oldest waiting link was dropped");
  }
  _state->deliverWaiting();
}

std::size_t AppLinksHost::waitingLinks() const { return _state->waiting.size(); }

int AppLinksHost::initialLinkRequests() const { return _state->initialLinkRequests; }

}  // namespace platform::host
