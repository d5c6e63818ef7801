// quorvel-widgets: prints what the widgets extension would show, at a given
// moment in a given zone, from an app-group store directory.

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extension/quorvel_widgets_bundle.hpp"
#include "extension/widgets_environment.hpp"
#include "extension/widgets_report.hpp"
#include "platform/ios/preferred_languages.hpp"
#include "toolkit/base/local_zone.hpp"

#ifndef QUORVEL_APP_GROUP
#error "QUORVEL_APP_GROUP must name the app group shared with the app"
#endif

namespace {

constexpr std::string_view kUsage =
    "usage: quorvel-widgets --store DIR --at TIME --zone ZONE [--family NAME]\n"
    "                       [--app-group ID] [--ios VERSION] [--languages TAG,TAG...]\n"
    "  --store DIR      the app group's shared directory (holds <app-group>.json)\n"
    "  --at TIME        the moment, ISO-8601: with an offset or Z, or a wall time in ZONE\n"
    "  --zone ZONE      the device's time zone, such as Europe/Paris\n"
    "  --family NAME    systemSmall (default), systemMedium, accessoryCircular,\n"
    "                   accessoryRectangular, accessoryInline (or small, medium, ...)\n"
    "  --app-group ID   the suite to read (default " QUORVEL_APP_GROUP
    ")\n"
    "  --ios VERSION    the system version for run-time checks (default 17.0)\n"
    "  --languages L,.. the device's preferred languages (default: from the locale settings)\n";

// Writes to the error stream, so standard output carries only the report or the requested help,
// and returns the exit code for main to pass on.
int fail(std::string_view message) {
  std::cerr << "quorvel-widgets: " << message << "\n\n" << kUsage;
  return 2;
}

// Empty pieces are dropped: "fr,,en" gives fr and en, and "," gives an empty list. A trailing
// comma leaves nothing to scan, which ends the loop.
std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto end = text.find(',');
    if (end != 0) out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // The transparent comparison lets contains and find take a plain character pointer. An option
  // given twice keeps its last value.
  std::map<std::string, std::string, std::less<>> options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name{argv[i]};
    // Help wins over anything after it, even a wrong option, but an error earlier on the line is
    // reported first.
    if (name == "--help" || name == "-h") {
      std::cout << kUsage;
      return 0;
    }
    static constexpr std::string_view kKnown[] = {"--store",     "--at",  "--zone",     "--family",
                                                  "--app-group", "--ios", "--languages"};
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
      return fail("unknown option " + std::string{name});
    }
    // The next argument is taken as the value whatever it looks like: "--store --at" makes "--at"
    // the directory.
    if (i + 1 >= argc) return fail(std::string{name} + " needs a value");
    options[std::string{name}] = argv[++i];
  }
  // Past this loop, operator[] on these three names finds an entry instead of inserting an empty
  // one.
  for (const auto* required : {"--store", "--at", "--zone"}) {
    if (!options.contains(required)) return fail(std::string{required} + " is required");
  }

  ios::WidgetHarness::Request request;
  request.zone = options["--zone"];
  if (tk::findZone(request.zone) == nullptr) return fail("unknown time zone " + request.zone);
  {
    // A time without an offset is a wall time in the given zone.
    const tk::LocalZone::Override zone{request.zone};
    // Both steps belong inside the block. The parse needs the override for a wall time, and
    // converting to UTC here frees the result from whichever zone is local afterwards. With
    // Europe/Paris, 2024-01-15T09:00 becomes 08:00 UTC.
    const auto at = tk::DateTime::parse(options["--at"]);
    if (!at) return fail("--at is not an ISO-8601 time: " + options["--at"]);
    request.now = at->toUtc();
  }
  // Without the option the request keeps its own default; the same goes for the system version
  // below.
  if (const auto it = options.find("--family"); it != options.end()) {
    const auto family = ios::parseWidgetFamily(it->second);
    if (!family) return fail("unknown family " + it->second);
    request.family = *family;
  }
  if (const auto it = options.find("--ios"); it != options.end()) {
    const auto version = ios::OperatingSystemVersion::parse(it->second);
    if (!version) return fail("--ios is not a version such as 16.4: " + it->second);
    request.systemVersion = *version;
  }

  widgets::WidgetsEnvironment::Settings settings;
  settings.storeDirectory = options["--store"];
  settings.appGroup = options.contains("--app-group") ? options["--app-group"] : std::string{QUORVEL_APP_GROUP};
  // The option's presence decides, not its content: a list of "," means no preferred languages and
  // does not fall back to the locale settings.
  settings.preferredLanguages = options.contains("--languages")
                                    ? splitList(options["--languages"])
                                    : ios::preferredLanguages([](const char* name) { return std::getenv(name); });
  // The suite is opened only to test the name, and the result is dropped. This has to come before
  // settings is moved into the environment.
  if (!ios::UserDefaults::suite(settings.storeDirectory, settings.appGroup)) {
    return fail("invalid app group " + settings.appGroup);
  }

  // One environment serves the bundle and the report, so both work from the same store settings.
  const auto environment = std::make_shared<const widgets::WidgetsEnvironment>(std::move(settings));
  const auto bundle = widgets::QuorvelWidgetsBundle::body(environment);
  std::cout << widgets::widgetsReport(bundle, request, environment->sharedDefaults());
  return 0;
}
