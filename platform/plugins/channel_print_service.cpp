/*
 * Sends a PDF to the host for printing and reports the outcome as a value: a bool from the host,
 * or an error text.
 */
#include "platform/plugins/channel_print_service.hpp"

#include <exception>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace channel_print_service_detail {

tk::Future<tl::expected<bool, std::string>> print(tk::MethodChannel channel, std::vector<std::uint8_t> bytes,
                                                  std::string jobName) {
  // Declared outside the try block so that it can be read after it.
  tk::EncodableValue answer;
  // Exceptions derived from std::exception become the error text, so callers look at the result
  // instead of catching.
  try {
    answer = co_await channel.invokeMethod(
        "printPdf", tk::EncodableMap{{"bytes", std::move(bytes)}, {"jobName", std::move(jobName)}});
  } catch (const std::exception& error) {
    co_return tl::unexpected(std::string(error.what()));
  }
  // Both true and false are successes here; a null answer holds no bool and ends in the error
  // below.
  if (const auto* printed = answer.getIf<bool>()) co_return *printed;
  co_return tl::unexpected("print answered " + answer.debugString() + " instead of a bool");
}

}  // namespace channel_print_service_detail

tk::Future<tl::expected<bool, std::string>> ChannelPrintService::printPdf(std::vector<std::uint8_t> bytes,
                                                                          std::string jobName) {
  return channel_print_service_detail::print(_channel, std::move(bytes), std::move(jobName));
}

}  // namespace platform::plugins
