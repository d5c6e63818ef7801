/*
 * Plays the system's part towards a widget bundle: it finds the configuration, sets up the
 * request's time zone and asks for a rendering. The placeholder, snapshot and timeline calls share
 * one path, from widget() through inZone to the configuration, and an error at either step ends
 * the call before the configuration is asked. The live activity skips the lookup by kind but uses
 * the same zone handling.
 */
#include "platform/ios/widget_harness.hpp"

#include <algorithm>
#include <optional>

#include "toolkit/base/local_zone.hpp"

namespace ios {

namespace {

// Runs `ask` with the device's zone set to the request's.
template <typename Ask>
auto inZone(const WidgetHarness::Request& request, Ask&& ask) -> decltype(ask()) {
  const auto* zone = tk::findZone(request.zone);
  if (zone == nullptr) return tl::unexpected{"unknown time zone \"" + request.zone + "\""};
  // The override must outlive the call below, so that dates handled while rendering use the
  // requested zone.
  const tk::LocalZone::Override override{zone};
  return ask();
}

TimelineProviderContext contextOf(const WidgetHarness::Request& request) {
  return TimelineProviderContext{request.family, request.isPreview, request.now};
}

ViewEnvironment environmentOf(const WidgetHarness::Request& request) {
  return ViewEnvironment{request.family, request.systemVersion};
}

}  // namespace

tl::expected<const StaticConfiguration*, std::string> WidgetHarness::widget(std::string_view kind,
                                                                            const Request& request) const {
  for (const auto& widget : _bundle.widgets) {
    const auto* configuration = std::get_if<StaticConfiguration>(&widget);
    // Live activities give a null pointer here and are passed over. The first static widget of the
    // kind decides: if it lacks the family, the search ends with an error instead of trying later
    // entries.
    if (configuration == nullptr || configuration->kind() != kind) continue;
    const auto& families = configuration->supportedFamilies();
    if (std::find(families.begin(), families.end(), request.family) == families.end()) {
      return tl::unexpected{configuration->kind() + " does not support the family " +
                            std::string{widgetFamilyName(request.family)}};
    }
    return configuration;
  }
  return tl::unexpected{"no widget of kind \"" + std::string{kind} + "\""};
}

tl::expected<RenderedEntry, std::string> WidgetHarness::placeholder(std::string_view kind,
                                                                    const Request& request) const {
  return widget(kind, request).and_then([&](const StaticConfiguration* configuration) {
    // inZone returns whatever type the lambda returns, and that type must also hold the
    // unknown-zone error, so the expected is spelled out.
    return inZone(request, [&]() -> tl::expected<RenderedEntry, std::string> {
      return configuration->placeholder(contextOf(request), environmentOf(request));
    });
  });
}

tl::expected<RenderedEntry, std::string> WidgetHarness::snapshot(std::string_view kind, const Request& request) const {
  return widget(kind, request).and_then([&](const StaticConfiguration* configuration) {
    return inZone(request, [&] { return configuration->snapshot(contextOf(request), environmentOf(request)); });
  });
}

tl::expected<RenderedTimeline, std::string> WidgetHarness::timeline(std::string_view kind,
                                                                    const Request& request) const {
  return widget(kind, request).and_then([&](const StaticConfiguration* configuration) {
    return inZone(request, [&] { return configuration->timeline(contextOf(request), environmentOf(request)); });
  });
}

tl::expected<ActivityPresentation, std::string> WidgetHarness::activity(const nlohmann::json& codedAttributes,
                                                                        const Request& request,
                                                                        const nlohmann::json& codedState) const {
  for (const auto& widget : _bundle.widgets) {
    // Takes the first live activity in bundle order. The request's family is not checked against
    // anything; it is just passed on in the environment, and now and isPreview play no part.
    if (const auto* configuration = std::get_if<ActivityConfiguration>(&widget)) {
      return inZone(request,
                    [&] { return configuration->render(codedAttributes, codedState, environmentOf(request)); });
    }
  }
  return tl::unexpected{std::string{"the bundle has no live activity"}};
}

}  // namespace ios
