#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "platform/ios/widget_bundle.hpp"
#include "toolkit/base/json.hpp"

namespace ios {

// Asks a widget bundle what the system would ask, at a given moment in a
// given time zone: the device's zone (tk::LocalZone) is that zone for the
// length of each request, so that values an extension creates at first use
// take it, as they would on a device set to it.
class WidgetHarness {
 public:
  struct Request {
    tk::DateTime now = tk::DateTime::utc(1970);
    // An IANA zone name, such as "Europe/Paris".
    std::string zone = "UTC";
    WidgetFamily family = WidgetFamily::systemSmall;
    bool isPreview = false;
    OperatingSystemVersion systemVersion;
  };

  // The bundle must outlive the harness.
  explicit WidgetHarness(const WidgetBundle& bundle) : _bundle{bundle} {}

  // Each fails for an unknown kind or zone, a family the widget does not
  // support (the system never asks for one), or a provider that did not call
  // its completion exactly once.
  [[nodiscard]] tl::expected<RenderedEntry, std::string> placeholder(std::string_view kind,
                                                                     const Request& request) const;
  [[nodiscard]] tl::expected<RenderedEntry, std::string> snapshot(std::string_view kind, const Request& request) const;
  [[nodiscard]] tl::expected<RenderedTimeline, std::string> timeline(std::string_view kind,
                                                                     const Request& request) const;

  // The live activity whose attributes have this coded form, with an empty
  // content state unless one is given. The request's family is not used.
  [[nodiscard]] tl::expected<ActivityPresentation, std::string> activity(
      const nlohmann::json& codedAttributes, const Request& request,
      const nlohmann::json& codedState = nlohmann::json::object()) const;

 private:
  [[nodiscard]] tl::expected<const StaticConfiguration*, std::string> widget(std::string_view kind,
                                                                             const Request& request) const;

  const WidgetBundle& _bundle;
};

}  // namespace ios
