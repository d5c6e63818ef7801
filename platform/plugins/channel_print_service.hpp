#pragma once

#include <memory>

#include "platform/plugins/print_service.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::plugins {

// The print dialog of the host, over the method channel "quorvel/print":
//   "printPdf" {"bytes": bytes, "jobName": text} → true (printed) or false
//   (cancelled).
// The host's errors and an answer that is not a bool become the error text.
class ChannelPrintService final : public PrintService {
 public:
  static constexpr const char* kChannelName = "quorvel/print";

  explicit ChannelPrintService(std::shared_ptr<tk::BinaryMessenger> messenger)
      : _channel(kChannelName, std::move(messenger)) {}

  tk::Future<tl::expected<bool, std::string>> printPdf(std::vector<std::uint8_t> bytes, std::string jobName) override;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::plugins
