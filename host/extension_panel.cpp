/*
 * Renders the bundle's widgets and the live activities found in the shared store, and sends them
 * all to the page as one message. Each refresh rebuilds every view from the current time, then
 * sets the timer that triggers the next refresh. The environment, the bundle and the icons already
 * read live in State and are reused between refreshes. Constructing the panel neither draws nor
 * starts the timer; the first call to refresh does both.
 */
#include "host/extension_panel.hpp"

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "extension/live_activities_app_attributes.hpp"
#include "extension/quorvel_widgets_bundle.hpp"
#include "extension/widgets_environment.hpp"
#include "host/page_link.hpp"
#include "platform/ios/uuid.hpp"
#include "platform/ios/widget_harness.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/paint/display_list_json.hpp"

namespace host {

namespace extension_panel_detail {

// System symbols the extension draws, and the icons standing for them.
constexpr std::pair<const char*, const char*> kIcons[] = {
    {"flame.fill", "filled/flame"},
    {"checkmark.circle.fill", "filled/circle-check"},
    {"exclamationmark.circle.fill", "filled/alert-circle"},
    {"checkmark", "outline/check"},
    {"clock.fill", "filled/clock"},
    {"calendar", "outline/calendar"},
    {"doc.text.fill", "filled/file-text"},
    {"stopwatch", "outline/stopwatch"},
    {"timer", "outline/alarm"},
    {"hourglass", "outline/hourglass"},
};

// The widget families shown, with the size of a 6.1-inch phone's widgets.
struct Family {
  ios::WidgetFamily family;
  const char* name;
  tk::Size size;
  double cornerRadius;
};
constexpr Family kFamilies[] = {
    {ios::WidgetFamily::systemSmall, "small", {170, 170}, 22},
    {ios::WidgetFamily::systemMedium, "medium", {364, 170}, 22},
};
// Only the width is fixed; a live activity is as high as its content.
constexpr double kLockScreenWidth = 364;

// Searches the boxes of a finished layout, whose kinds place copied from the nodes. refresh uses
// the answer to choose how soon to draw again.
bool containsTimer(const ExtensionLayout::Box& box) {
  if (box.kind == "timerText") return true;
  for (const auto& child : box.children) {
    if (containsTimer(child)) return true;
  }
  return false;
}

std::string zoneName() {
  const auto* zone = tk::LocalZone::current();
  return zone != nullptr ? std::string(zone->name()) : std::string("UTC");
}

}  // namespace extension_panel_detail

// What outlives a single refresh. The constructor makes the environment from the options and then
// the bundle from the environment, so that order matters.
struct ExtensionPanel::State {
  Options options;
  std::shared_ptr<const widgets::WidgetsEnvironment> environment;
  ios::WidgetBundle bundle;
  // Looked up by string_view without building a string, thanks to the transparent comparison.
  // Missing icons are stored too, as null.
  std::map<std::string, std::shared_ptr<const tk::ImageData>, std::less<>> icons;

  explicit State(Options given) : options(std::move(given)) {
    widgets::WidgetsEnvironment::Settings settings;
    settings.storeDirectory = options.storeDirectory;
    settings.appGroup = options.appGroup;
    settings.preferredLanguages = options.languages;
    environment = std::make_shared<const widgets::WidgetsEnvironment>(std::move(settings));
    bundle = widgets::QuorvelWidgetsBundle::body(environment);
  }

  // The symbol's icon read once from the set; null when the set lacks it.
  std::shared_ptr<const tk::ImageData> symbol(std::string_view name) {
    // A stored null is returned as well, so a missing icon is looked for and logged only once. An
    // icon file added later isn't noticed by this panel.
    if (const auto known = icons.find(name); known != icons.end()) return known->second;
    std::shared_ptr<const tk::ImageData> image;
    const auto icon = iconFor(name);
    if (icon && !options.iconDirectory.empty()) {
      const auto path = options.iconDirectory / (*icon + ".svg");
      std::ifstream in(path, std::ios::binary);
      std::stringstream svg;
      svg << in.rdbuf();
      // The stream is false if the file couldn't be opened; an empty file counts as missing too.
      if (in && !svg.str().empty()) {
        auto data = std::make_shared<tk::ImageData>();
        // The page loads it without a route of its own: the document travels with the list.
        data->source = "data:image/svg+xml;base64," + tk::base64Encode(svg.str());
        // Set without reading the document. paintSymbol takes this as the source rectangle, so the
        // set's icons have to be drawn on a 24 by 24 grid.
        data->naturalSize = {24, 24};
        data->pixelWidth = 24;
        data->pixelHeight = 24;
        data->svg = svg.str();
        image = std::move(data);
      }
    }
    if (!image) tk::Log::console("extension panel: no icon for the symbol {}", name);
    // Stored even when null, which is what makes the early return above work for missing icons.
    icons.emplace(std::string(name), image);
    return image;
  }
};

ExtensionPanel::ExtensionPanel(tk::EventLoop& loop, PageLink& page, Options options)
    : _loop(loop), _page(page), _state(std::make_unique<State>(std::move(options))) {}

ExtensionPanel::~ExtensionPanel() = default;

// Matches the whole name exactly; a symbol outside the table has no icon and ends up as a
// placeholder.
std::optional<std::string> ExtensionPanel::iconFor(std::string_view systemName) {
  for (const auto& [symbol, icon] : extension_panel_detail::kIcons) {
    if (systemName == symbol) return std::string(icon);
  }
  return std::nullopt;
}

void ExtensionPanel::refresh() {
  using namespace extension_panel_detail;
  ios::WidgetHarness::Request request;
  // Read once and passed to the harness and the layout alike, so all views of one refresh show the
  // same moment.
  request.now = _loop.clock().nowUtc();
  request.zone = zoneName();
  const ios::WidgetHarness harness(_state->bundle);
  ExtensionLayout layout({.text = &_state->options.text(),
                          .now = request.now,
                          .symbols = [state = _state.get()](std::string_view name) { return state->symbol(name); }});

  std::vector<View> views;
  for (const auto& widget : _state->bundle.widgets) {
    // Other kinds of configuration are passed over here; live activities are found through the
    // store further down.
    const auto* configuration = std::get_if<ios::StaticConfiguration>(&widget);
    if (configuration == nullptr) continue;
    for (const auto& family : kFamilies) {
      const auto& supported = configuration->supportedFamilies();
      if (std::find(supported.begin(), supported.end(), family.family) == supported.end()) continue;
      request.family = family.family;
      const auto entry = harness.snapshot(configuration->kind(), request);
      // A failure costs only this one view; it is logged and the rest are still drawn.
      if (!entry) {
        tk::Log::console("extension panel: {} {}: {}", configuration->kind(), family.name, entry.error());
        continue;
      }
      View view{configuration->displayName() + " · " + family.name, layout.render(entry->view, family.size)};
      // The rounded clip has to come before everything the layout drew, its own square clip
      // included; the pop added at the end closes it.
      view.rendered.list.items.insert(view.rendered.list.items.begin(),
                                      tk::PushClip{tk::RRect{{0, 0, family.size.width, family.size.height},
                                                             tk::BorderRadius::circular(family.cornerRadius)},
                                                   std::nullopt, true});
      view.rendered.list.items.emplace_back(tk::Pop{});
      views.push_back(std::move(view));
    }
  }

  if (const auto* store = _state->environment->sharedDefaults()) {
    std::set<std::string> ids;
    const auto entries = store->dictionaryRepresentation();
    for (const auto& [key, value] : entries.items()) {
      // A UUID's 36 characters and the 5 of "_kind" make 41. The length is tested first, since
      // substr throws when it starts past the end of a shorter key.
      if (key.size() == 41 && key.substr(36) == "_kind" && ios::Uuid::parse(key.substr(0, 36))) {
        ids.insert(key.substr(0, 36));
      }
    }
    // The set keeps the activities in the order of their ids, so they don't change places between
    // refreshes.
    for (const auto& id : ids) {
      const auto presentation =
          harness.activity(widgets::LiveActivitiesAppAttributes{*ios::Uuid::parse(id)}.encode(), request);
      if (!presentation) {
        tk::Log::console("extension panel: live activity {}: {}", id, presentation.error());
        continue;
      }
      // The height of 0 asks render for the view's natural height.
      View view{"Live activity · lock screen", layout.render(presentation->lockScreen.view, {kLockScreenWidth, 0})};
      if (const auto tint = presentation->lockScreen.activityBackgroundTint) {
        view.rendered.list.background = tk::Color(*tint);
      }
      views.push_back(std::move(view));
    }
  }

  nlohmann::json message = {{"type", "extension"}, {"views", nlohmann::json::array()}};
  bool timerShown = false;
  for (const auto& view : views) {
    const auto& list = view.rendered.list;
    message["views"].push_back({{"title", view.title},
                                {"size", {list.size.width, list.size.height}},
                                {"list", tk::toJson(list)},
                                {"missing", view.rendered.missingSymbols}});
    timerShown = timerShown || containsTimer(view.rendered.root);
  }
  // Only now can the views be moved, as the message and the timer check above read from them.
  _views = std::move(views);
  _page.send(message);
  schedule(timerShown);
}

void ExtensionPanel::schedule(bool timerShown) {
  // Every tick ends up here through refresh. With the period unchanged the running timer is kept;
  // otherwise each refresh would replace it and start the period anew.
  if (timerShown == _ticksEverySecond && _tick.isActive()) return;
  _ticksEverySecond = timerShown;
  // A shown timer text changes by the second; without one, a redraw each minute is enough to
  // follow the time.
  const auto period = timerShown ? std::chrono::seconds(1) : std::chrono::seconds(60);
  _tick = tk::Timer::periodic(period, [this] { refresh(); });
}

}  // namespace host
