#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/plugins/app_links.hpp"
#include "platform/plugins/detail/decoded_event_stream.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's app links, over the method channel "quorvel/app_links":
//   "getInitialLink" → text or null
// and the event channel "quorvel/app_links/links" (texts). The host's errors
// and an answer of another shape fail the call; an event that is not a text
// arrives as an error, whose message does not repeat it (links may carry
// credentials in their query).
class ChannelAppLinks final : public AppLinks {
 public:
  static constexpr const char* kChannelName = "quorvel/app_links";
  static constexpr const char* kLinksChannelName = "quorvel/app_links/links";

  explicit ChannelAppLinks(std::shared_ptr<tk::BinaryMessenger> messenger);

  tk::Future<std::optional<std::string>> getInitialLink() override;
  tk::Stream<std::string> uriLinkStream() override { return _links.stream(); }

 private:
  tk::MethodChannel _channel;
  detail::DecodedEventStream<std::string> _links;
};

}  // namespace platform::plugins
