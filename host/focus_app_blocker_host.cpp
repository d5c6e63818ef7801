/*
 * Answers the blocking channel with fixed replies and keeps the style of each shown row, so that
 * rows can be painted and repainted. The channel handler and the view factory share one State: the
 * factory adds and paints a row, and a style update rewrites and paints all live rows. Both
 * closures hold the State weakly, so neither keeps it alive after the host.
 */
#include "host/focus_app_blocker_host.hpp"

#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace host {

struct FocusAppBlockerHost::State {
  tk::PlatformViewRegistry& views;
  RowPainter painter;
  std::vector<std::string> methods;
  std::map<std::int64_t, Style> rows;

  // Rows the app disposed of are dropped before use.
  void prune() {
    // A row counts as gone when the registry no longer knows its id or marks its view as disposed.
    std::erase_if(rows, [this](const auto& row) {
      const auto view = views.view(row.first);
      return !view || view->disposed;
    });
  }

  void paint(std::int64_t id, const Style& style) const {
    // This device never blocks apps: the row shows none chosen.
    if (painter) painter(id, style, 0);
  }

  tk::EncodableValue handle(const tk::MethodCall& call) {
    // Recorded before the method is looked at, so unknown and refused calls are in the list too.
    methods.push_back(call.method);
    const auto& method = call.method;
    if (method == "isAvailable" || method == "requestAuthorization") return false;
    if (method == "authorizationStatus") return "unavailable";
    if (method == "pickApps" || method == "getSelectedCount") return 0;
    if (method == "startBlocking" || method == "stopBlocking") return {};
    if (method == "updateBlockedAppsStyle") {
      const auto style = styleOf(call.arguments);
      // A null style is an error here, while a row made with null parameters takes the defaults.
      if (!style) throw tk::PlatformException("WRONG_ARGS", "updateBlockedAppsStyle needs the style map");
      prune();
      for (auto& [id, rowStyle] : rows) {
        rowStyle = *style;
        paint(id, rowStyle);
      }
      return {};
    }
    throw tk::MissingPluginException();
  }
};

namespace focus_app_blocker_detail {

std::uint32_t colourOf(const tk::EncodableMap& map, const char* key, std::uint32_t fallback) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return fallback;
  const auto number = value->asInt();
  // Checked at full width before narrowing: 4294967295 (0xFFFFFFFF) passes, while 4294967296 and
  // -1 are refused instead of wrapping to another colour.
  if (!number || *number < 0 || *number > 0xFFFFFFFFLL) {
    throw tk::PlatformException("WRONG_ARGS", std::string(key) + " must be an ARGB colour");
  }
  return static_cast<std::uint32_t>(*number);
}

}  // namespace focus_app_blocker_detail

std::optional<FocusAppBlockerHost::Style> FocusAppBlockerHost::styleOf(const tk::EncodableValue& value) {
  if (value.isNull()) return std::nullopt;
  const auto* map = value.getIf<tk::EncodableMap>();
  if (map == nullptr) throw tk::PlatformException("WRONG_ARGS", "the style must be a map");
  // Keys that are absent or null keep these defaults. An update therefore replaces the whole
  // style: a map with only isDark puts the row's border back to 0xFFFFFFFF.
  Style style;
  if (const auto* dark = map->find("isDark"); dark != nullptr && !dark->isNull()) {
    if (!dark->is<bool>()) throw tk::PlatformException("WRONG_ARGS", "isDark must be a bool");
    style.isDark = dark->get<bool>();
  }
  style.border = focus_app_blocker_detail::colourOf(*map, "border", style.border);
  style.plusFill = focus_app_blocker_detail::colourOf(*map, "plusFill", style.plusFill);
  style.plusText = focus_app_blocker_detail::colourOf(*map, "plusText", style.plusText);
  return style;
}

FocusAppBlockerHost::FocusAppBlockerHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                                         tk::PlatformViewRegistry& views, RowPainter painter)
    : _channel(kChannelName, std::move(messenger)), _state(std::make_shared<State>(State{views, std::move(painter), {}, {}})) {
  _channel.setMethodCallHandler([weak = std::weak_ptr<State>(_state)](tk::MethodCall call) -> tk::EncodableValue {
    auto state = weak.lock();
    if (!state) throw tk::MissingPluginException();
    return state->handle(call);
  });
  views.registerViewFactory(kViewType, [weak = std::weak_ptr<State>(_state)](const tk::PlatformViewRegistry::View& view) {
    auto state = weak.lock();
    if (!state) throw tk::PlatformException("error", "the blocked-apps row is no longer served");
    // Parsed before the map is touched, so a malformed style throws without leaving a row behind.
    const auto style = styleOf(view.creationParams).value_or(Style{});
    state->prune();
    state->rows[view.id] = style;
    state->paint(view.id, style);
  });
}

FocusAppBlockerHost::~FocusAppBlockerHost() { _channel.setMethodCallHandler(nullptr); }

std::vector<std::string> FocusAppBlockerHost::methods() const { return _state->methods; }

std::map<std::int64_t, FocusAppBlockerHost::Style> FocusAppBlockerHost::rows() const {
  _state->prune();
  return _state->rows;
}

void FocusAppBlockerHost::repaint() const {
  _state->prune();
  for (const auto& [id, style] : _state->rows) _state->paint(id, style);
}

}  // namespace host
