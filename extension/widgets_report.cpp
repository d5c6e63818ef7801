/*
 * Runs the widgets of a bundle and the live activities of a store through one harness and writes
 * what comes back as plain text. A view passes through viewText, which dumps a copy with readable
 * colours and then adds the readings of its timers. A step that fails becomes an error line and
 * the report goes on with the next, so one broken widget does not hide the others. The helpers
 * share no state: they return a string or append to the one they are given, and the order of calls
 * is the order of the text.
 */
#include "extension/widgets_report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "extension/live_activities_app_attributes.hpp"
#include "platform/ios/timer_text.hpp"
#include "toolkit/base/local_zone.hpp"

namespace widgets {

namespace {

// Each line keeps its own newline, hence the end - start + 1 characters. A last line without a
// newline gets one, so that the next block starts on a fresh line, while empty text stays empty.
// With two spaces, "a\nb" becomes "  a\n  b\n".
std::string indent(const std::string& text, int spaces) {
  const std::string pad(static_cast<std::size_t>(spaces), ' ');
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    out += pad + text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

std::string localTime(const tk::DateTime& value, const std::string& zone) {
  // The override needs a name: it then lives until the return value is built, so conversion and
  // formatting both happen while it is in place.
  const tk::LocalZone::Override override{zone};
  return value.toLocal().toIso8601WithOffset();
}

// Colours as "#AARRGGBB" for people; the view data keeps integers.
void readableColors(nlohmann::ordered_json& props) {
  for (auto& [key, value] : props.items()) {
    // The type test leaves a colour that is already text alone. Eight padded digits keep a zero
    // alpha visible: 255 becomes "#000000FF".
    if ((key == "color" || key == "fill") && value.is_number_integer()) {
      value = fmt::format("#{:08X}", value.get<std::uint32_t>());
    } else if (key == "colors" && value.is_array()) {
      for (auto& color : value) {
        if (color.is_number_integer()) color = fmt::format("#{:08X}", color.get<std::uint32_t>());
      }
    } else if (value.is_object()) {
      // Nested objects are searched too, but arrays under other keys than "colors" are left as
      // they are.
      readableColors(value);
    }
  }
}

// Works on its own copy, so the caller's view keeps its integers and can still be compared with
// another view. Each child is moved out, converted and put back in its place.
tk::RenderNode readable(tk::RenderNode node) {
  readableColors(node.props);
  for (auto& child : node.children) child = readable(std::move(child));
  return node;
}

// Depth first, a parent before its children, so the readings follow the order of the tree. A node
// without a preview adds nothing.
void collectTimers(const tk::RenderNode& node, const tk::DateTime& at, std::vector<std::string>& out) {
  if (auto preview = ios::TimerText::preview(node, at)) out.push_back(*preview);
  for (const auto& child : node.children) collectTimers(child, at, out);
}

std::string viewText(const tk::RenderNode& view, const tk::DateTime& at) {
  std::string out = indent(readable(view).dump(), 4);
  std::vector<std::string> timers;
  // The timers are read from the view itself, not from the recoloured copy. Their lines carry the
  // same four spaces as the dump.
  collectTimers(view, at, timers);
  for (const auto& timer : timers) out += fmt::format("    (timer reads {} at that moment)\n", timer);
  return out;
}

void entryText(const std::string& heading, const ios::RenderedEntry& entry, const ios::WidgetHarness::Request& request,
               std::string& out) {
  out += fmt::format("-- {}: {}\n", heading, entry.description);
  // Timers are read at the request's moment for each entry, later timeline entries included.
  out += viewText(entry.view, request.now);
}

// True means that an error line was written and the value must not be dereferenced; callers print
// the value only on false. Result can be any type that tests as a bool and has error().
template <typename Result>
bool reportError(const std::string& what, const Result& result, std::string& out) {
  if (result) return false;
  out += fmt::format("-- {}: error: {}\n", what, result.error());
  return true;
}

// The ids of the activities that have a kind in the store.
std::vector<std::string> activityIds(const ios::UserDefaults* store) {
  // The set sorts the ids, so the report does not depend on the order of the keys in the store.
  std::set<std::string> ids;
  if (store == nullptr) return {};
  const auto values = store->dictionaryRepresentation();
  for (const auto& [key, value] : values.items()) {
    // A UUID takes 36 characters and "_kind" five, hence 41. Testing the size first keeps
    // substr(36) in range, and testing that the UUID parses lets widgetsReport dereference the
    // same parse later.
    if (key.size() == 41 && key.substr(36) == "_kind" && ios::Uuid::parse(key.substr(0, 36))) {
      ids.insert(key.substr(0, 36));
    }
  }
  return {ids.begin(), ids.end()};
}

void islandRegion(const char* name, const std::optional<tk::RenderNode>& region, const tk::DateTime& at,
                  std::string& out) {
  // A missing region still gets its line, so a reader sees that it was asked for.
  if (!region) {
    out += fmt::format("  {}: (none)\n", name);
    return;
  }
  out += fmt::format("  {}:\n", name);
  out += viewText(*region, at);
}

// Tests for presence, not for the value: a tint of 0 reads "#00000000" and a missing one "none".
std::string colorText(const std::optional<std::uint32_t>& color) {
  return color ? fmt::format("#{:08X}", *color) : std::string{"none"};
}

}  // namespace

// A null store is allowed: the header then says "(none)" and no live activity is listed.
std::string widgetsReport(const ios::WidgetBundle& bundle, const ios::WidgetHarness::Request& request,
                          const ios::UserDefaults* store) {
  const ios::WidgetHarness harness{bundle};
  std::string out =
      fmt::format("Widgets at {} ({}), family {}, iOS {}.{}\n", localTime(request.now, request.zone), request.zone,
                  ios::widgetFamilyName(request.family), request.systemVersion.major, request.systemVersion.minor);
  out += fmt::format("Store: {}\n", store != nullptr ? store->file().string() : std::string{"(none)"});

  for (const auto& widget : bundle.widgets) {
    // get_if gives null when the variant holds another kind of configuration; such a widget gets
    // no heading here.
    const auto* configuration = std::get_if<ios::StaticConfiguration>(&widget);
    if (configuration == nullptr) continue;
    const auto& families = configuration->supportedFamilies();
    out += fmt::format("\n== {} \"{}\": {}\n", configuration->kind(), configuration->displayName(),
                       configuration->description());
    if (std::find(families.begin(), families.end(), request.family) == families.end()) {
      out += fmt::format("(does not support the family {})\n", ios::widgetFamilyName(request.family));
      continue;
    }
    if (const auto placeholder = harness.placeholder(configuration->kind(), request);
        !reportError("placeholder", placeholder, out)) {
      entryText("placeholder", *placeholder, request, out);
    }
    const auto snapshot = harness.snapshot(configuration->kind(), request);
    if (!reportError("snapshot", snapshot, out)) entryText("snapshot", *snapshot, request, out);
    // The preview flag is set on a copy, because the timeline below must still run with the
    // original request.
    auto galleryRequest = request;
    galleryRequest.isPreview = true;
    const auto gallery = harness.snapshot(configuration->kind(), galleryRequest);
    // Both results are tested before they are dereferenced. If the plain snapshot failed, the
    // gallery one is still printed in full or reports its own error.
    if (snapshot && gallery && gallery->description == snapshot->description && gallery->view == snapshot->view) {
      out += "-- gallery snapshot: the same\n";
    } else if (!reportError("gallery snapshot", gallery, out)) {
      entryText("gallery snapshot", *gallery, request, out);
    }
    const auto timeline = harness.timeline(configuration->kind(), request);
    if (reportError("timeline", timeline, out)) continue;
    const auto& policy = timeline->policy;
    // The date is dereferenced for the kind `after` alone; the other two branches do not touch it.
    out += fmt::format("-- timeline: {} entries, reload {}\n", timeline->entries.size(),
                       policy.kind() == ios::TimelineReloadPolicy::Kind::after
                           ? "after " + localTime(*policy.date(), request.zone)
                           : std::string{policy.kind() == ios::TimelineReloadPolicy::Kind::atEnd ? "at end" : "never"});
    for (std::size_t i = 0; i < timeline->entries.size(); ++i) {
      entryText(fmt::format("entry {}", i + 1), timeline->entries[i], request, out);
    }
  }

  const auto ids = activityIds(store);
  if (ids.empty()) out += "\n== live activities: none in the store\n";
  for (const auto& id : ids) {
    out += fmt::format("\n== live activity {}\n", id);
    // activityIds kept just the ids that parse, so this dereference holds. The attributes are
    // built from the id alone.
    const auto presentation = harness.activity(LiveActivitiesAppAttributes{*ios::Uuid::parse(id)}.encode(), request);
    if (reportError("presentation", presentation, out)) continue;
    const auto& lockScreen = presentation->lockScreen;
    out += fmt::format("-- lock screen (background tint {}, action colour {}):\n",
                       colorText(lockScreen.activityBackgroundTint),
                       colorText(lockScreen.activitySystemActionForegroundColor));
    out += viewText(lockScreen.view, request.now);
    const auto& island = presentation->dynamicIsland;
    out += fmt::format("-- dynamic island (keyline tint {}):\n", colorText(island.keylineTint));
    islandRegion("expanded leading", island.expandedLeading, request.now, out);
    islandRegion("expanded trailing", island.expandedTrailing, request.now, out);
    islandRegion("expanded center", island.expandedCenter, request.now, out);
    islandRegion("expanded bottom", island.expandedBottom, request.now, out);
    islandRegion("compact leading", island.compactLeading, request.now, out);
    islandRegion("compact trailing", island.compactTrailing, request.now, out);
    islandRegion("minimal", island.minimal, request.now, out);
  }
  return out;
}

}  // namespace widgets
