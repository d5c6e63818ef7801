/*
 * Checks a print request, passes the document to the printer function it was given and answers
 * with the result. jobOf refuses bad arguments before the printer is called; print waits for the
 * printer and turns its failure into a channel error.
 */
#include "platform/host/print_host.hpp"

#include <algorithm>
#include <exception>
#include <string_view>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace print_host_detail {

PrintHost::Job jobOf(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* bytesValue = map == nullptr ? nullptr : map->find("bytes");
  const auto* bytes = bytesValue == nullptr ? nullptr : bytesValue->getIf<std::vector<std::uint8_t>>();
  if (bytes == nullptr) throw tk::PlatformException("WRONG_ARGS", "printPdf needs the document's bytes");
  // Only a PDF goes to the printer: anything else would be shown as it stands.
  constexpr std::string_view kMagic = "%PDF-";
  // The size is checked first because the comparison reads five bytes from the start of the
  // document.
  if (bytes->size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes->begin())) {
    throw tk::PlatformException("NOT_A_PDF", "the document is not a PDF");
  }
  // `map` cannot be null here, since `bytes` was found in it. A missing, empty or non-text name
  // becomes "document".
  const auto* nameValue = map->find("jobName");
  auto name = nameValue == nullptr ? std::nullopt : nameValue->asString();
  return {*bytes, name && !name->empty() ? *name : "document"};
}

// Both parameters are taken by value: the coroutine may still be waiting after the handler and its
// printer are gone.
tk::Future<tk::EncodableValue> print(PrintHost::Printer printer, PrintHost::Job job) {
  bool printed = false;
  try {
    printed = co_await printer(std::move(job));
  } catch (const std::exception& error) {
    throw tk::PlatformException("PRINT_FAILED", error.what());
  }
  co_return tk::EncodableValue(printed);
}

}  // namespace print_host_detail

PrintHost::PrintHost(std::shared_ptr<tk::BinaryMessenger> messenger, Printer printer)
    : _channel(kChannelName, std::move(messenger)) {
  _channel.setMethodCallHandler([printer = std::move(printer)](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
    if (call.method != "printPdf") throw tk::MissingPluginException();
    // jobOf runs outside print's try block, so its error codes are not turned into PRINT_FAILED.
    return print_host_detail::print(printer, print_host_detail::jobOf(call.arguments));
  });
}

PrintHost::~PrintHost() { _channel.setMethodCallHandler(nullptr); }

}  // namespace platform::host
