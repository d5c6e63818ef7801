#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "quorvel/print" (see platform::plugins::ChannelPrintService):
// "printPdf" {"bytes", "jobName"} hands the document to the host's printer
// (the page's print dialog) and answers true when printed, false when the
// person cancelled. Bytes that are not a PDF answer "NOT_A_PDF" and are not
// shown; a printer that fails answers "PRINT_FAILED". Serves the channel
// while it lives.
class PrintHost {
 public:
  static constexpr const char* kChannelName = "quorvel/print";

  struct Job {
    std::vector<std::uint8_t> bytes;
    std::string jobName;
  };
  using Printer = std::function<tk::Future<bool>(Job job)>;

  PrintHost(std::shared_ptr<tk::BinaryMessenger> messenger, Printer printer);
  ~PrintHost();
  PrintHost(const PrintHost&) = delete;
  PrintHost& operator=(const PrintHost&) = delete;

 private:
  tk::MethodChannel _channel;
};

}  // namespace platform::host
