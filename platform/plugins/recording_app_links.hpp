#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/plugins/app_links.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform::plugins {

// The launch link is what the test set; `open` delivers a later link to the
// listeners present.
class RecordingAppLinks final : public AppLinks {
 public:
  tk::Future<std::optional<std::string>> getInitialLink() override {
    ++initialLinkRequests;
    return tk::Future<std::optional<std::string>>::value(launchLink);
  }
  tk::Stream<std::string> uriLinkStream() override { return _links.stream(); }

  void open(std::string link) { _links.add(std::move(link)); }
  [[nodiscard]] bool hasListener() const { return _links.hasListener(); }

  std::optional<std::string> launchLink;
  int initialLinkRequests = 0;

 private:
  tk::StreamController<std::string> _links = tk::StreamController<std::string>::broadcast();
};

}  // namespace platform::plugins
