#pragma once

#include <memory>

#include "platform/plugins/connectivity.hpp"
#include "platform/plugins/detail/decoded_event_stream.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The host's connectivity, over the method channel "quorvel/connectivity":
//   "check" → a list of kind names ("wifi", "cellular", "ethernet", "vpn",
//             "other", "none")
// and the event channel "quorvel/connectivity/changes" (the same lists, the
// current one first when listening starts). A name this client does not know
// counts as "other"; an answer that is not a list of texts fails the call (an
// event: an error on the stream), as do the host's errors.
class ChannelConnectivity final : public Connectivity {
 public:
  static constexpr const char* kChannelName = "quorvel/connectivity";
  static constexpr const char* kChangesChannelName = "quorvel/connectivity/changes";

  explicit ChannelConnectivity(std::shared_ptr<tk::BinaryMessenger> messenger);

  tk::Future<ConnectivityResults> checkConnectivity() override;
  tk::Stream<ConnectivityResults> onConnectivityChanged() override { return _changes.stream(); }

  // The wire form of a report, as the host sends it.
  static tk::EncodableValue encode(const ConnectivityResults& results);

 private:
  tk::MethodChannel _channel;
  detail::DecodedEventStream<ConnectivityResults, true> _changes;
};

}  // namespace platform::plugins
