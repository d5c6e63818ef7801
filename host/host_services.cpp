/*
 * Builds the host's ends of the app's platform channels and connects them to the page. App calls
 * arrive through the messenger; what the user must see or answer goes to the page as JSON messages
 * with a "type", and answers return through the handlers set in listenToPage(). File choosers and
 * print requests wait in maps by request id until answered, and are sent again when a page
 * connects. State's members are built in declaration order and destroyed in reverse, so an end
 * must be declared after whatever it uses.
 */
#include "host/host_services.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/extension_panel.hpp"
#include "host/focus_alert_host.hpp"
#include "host/focus_app_blocker_host.hpp"
#include "host/host_vorlix_analytics.hpp"
#include "host/page_dialogs.hpp"
#include "host/messenger_tap.hpp"
#include "host/native_plugins.hpp"
#include "host/page_link.hpp"
#include "platform/host/app_group_store.hpp"
#include "platform/host/app_links_host.hpp"
#include "platform/host/connectivity_host.hpp"
#include "platform/host/context_menu_host.hpp"
#include "platform/host/document_picker_host.hpp"
#include "platform/host/home_widget_host.hpp"
#include "platform/host/image_picker_host.hpp"
#include "platform/host/live_activities_host.hpp"
#include "platform/host/local_notifications_host.hpp"
#include "platform/host/package_info_host.hpp"
#include "platform/host/print_host.hpp"
#include "platform/host/save_dialog_host.hpp"
#include "platform/host/push_host.hpp"
#include "platform/host/share_host.hpp"
#include "platform/host/tracking_host_service.hpp"
#include "platform/host/url_launcher_host.hpp"
#include "platform/host/vorlix_recording_host.hpp"
#include "platform/ios/preferred_languages.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/platform_view_registry.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/channels/system_channels.hpp"
#include "toolkit/text/fixed_advance_text_measurer.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace host {

namespace host_services_detail {

using nlohmann::json;

// Nullopt when the key is absent or holds something other than a string. An empty string is
// returned as a value, so callers that mind must check for it.
std::optional<std::string> textField(const json& message, const char* key) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The tracking question as a dialog of the page.
class PageTrackingPrompt final : public platform::host::TrackingPrompt {
 public:
  explicit PageTrackingPrompt(std::shared_ptr<PageDialogs> dialogs) : _dialogs(std::move(dialogs)) {}

  // Passes the weak pointer by value to a static coroutine. The coroutine keeps its own copy, so
  // while it waits it does not depend on this prompt object.
  tk::Future<bool> ask() override { return askPage(_dialogs); }

 private:
  static tk::Future<bool> askPage(std::weak_ptr<PageDialogs> weak) {
    auto dialogs = weak.lock();
    if (!dialogs) throw std::runtime_error("the page's dialogs are gone");
    auto answer = dialogs->ask({"Allow “Quorvel” to track your activity across other companies' apps and websites?",
                                "Your data will be used to measure advertising efficiency.",
                                {{"Ask App Not to Track", "deny"}, {"Allow", "allow"}}});
    // The strong reference is dropped before waiting; otherwise an open question would keep the
    // dialogs alive after State lets go of them.
    dialogs.reset();
    // Whatever comes back other than "allow" counts as a refusal.
    co_return (co_await std::move(answer)) == "allow";
  }

  std::weak_ptr<PageDialogs> _dialogs;
};

// Works as the tracking prompt does: the dialogs are held only while the question is put, and just
// the "allow" button yields true.
tk::Future<bool> askPushPermission(std::weak_ptr<PageDialogs> weak) {
  auto dialogs = weak.lock();
  if (!dialogs) throw std::runtime_error("the page's dialogs are gone");
  auto answer = dialogs->ask({"“Quorvel” Would Like to Send You Notifications",
                              "Notifications may include alerts, sounds and icon badges.",
                              {{"Don't Allow", "deny"}, {"Allow", "allow"}}});
  dialogs.reset();
  co_return (co_await std::move(answer)) == "allow";
}

json styleJson(const FocusAppBlockerHost::Style& style) {
  return {{"isDark", style.isDark}, {"border", style.border}, {"plusFill", style.plusFill}, {"plusText", style.plusText}};
}

// Absent fields are left out instead of sent as null. A notification with neither title nor body
// still appears as an empty object, which tells it from a push with data alone.
json pushJson(const platform::plugins::PushMessage& message) {
  json out = {{"data", message.data}};
  if (message.messageId) out["messageId"] = *message.messageId;
  if (message.notification) {
    out["notification"] = json::object();
    if (message.notification->title) out["notification"]["title"] = *message.notification->title;
    if (message.notification->body) out["notification"]["body"] = *message.notification->body;
  }
  return out;
}

// A push the page's panel sends: {"title"?, "body"?, "data"?: {...}}.
platform::plugins::PushMessage pushFromPage(const json& fields) {
  platform::plugins::PushMessage message;
  // The page gives no id, so each push it sends gets a new one.
  message.messageId = tk::uuidV4();
  if (const auto data = fields.find("data"); data != fields.end() && data->is_object()) {
    // Goes through text to turn the json object into an ordered_json. Data that is not an object
    // is ignored and the message keeps its default.
    message.data = nlohmann::ordered_json::parse(data->dump());
  }
  auto title = textField(fields, "title");
  auto body = textField(fields, "body");
  // One of the two is enough for a notification; with neither, the push carries data only.
  if (title || body) message.notification = platform::plugins::PushMessage::Notification{title, body};
  return message;
}

// The kind of a file handed to the page, from its extension.
std::string mimeTypeOf(const std::string& fileName) {
  // Only the part after the last dot counts, in lower case: "Report.PDF" gives application/pdf,
  // and a name without a dot falls through to the general binary type. The cast to unsigned char
  // is needed because tolower is undefined for negative values.
  const auto dot = fileName.rfind('.');
  std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "pdf") return "application/pdf";
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

// The icon set the page's packages hold, from the working directory upwards.
std::filesystem::path findIconDirectory() {
  // The error_code overloads report failure without throwing, so an unreadable directory just
  // counts as not holding the icons.
  std::error_code error;
  auto directory = std::filesystem::current_path(error);
  if (error) return {};
  // Started in /a/b, this tries /a/b, /a and then /. The root is its own parent, so the check at
  // the end of the body is what stops the loop there.
  for (; !directory.empty(); directory = directory.parent_path()) {
    const auto candidate = directory / "node_modules" / "@tabler" / "icons" / "icons";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (directory == directory.parent_path()) break;
  }
  return {};
}

}  // namespace host_services_detail

// Owns the ends and the requests still open on the page. Many callbacks capture this, so the
// object must stay at one address, hence the deleted copies.
struct HostServices::State {
  using json = nlohmann::json;
  using File = platform::host::DocumentPickerHost::File;

  tk::EventLoop& loop;
  PageLink& page;
  HostServicesOptions options;
  // Callbacks that may outlive this object hold the flag weakly. The destructor sets it to false
  // first, which also silences the guarded ones while the members are being destroyed.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // Page-side state the ends share.
  std::optional<bool> online;
  // Counts up and does not go back, so a late answer to a finished request cannot match a newer
  // one.
  std::int64_t nextPick = 1;
  struct Pick {
    // Kept as sent, so a page that connects later gets the same question with the same request id.
    json message;
    tk::Completer<std::optional<File>> chosen;
  };
  std::map<std::int64_t, Pick> picks;
  std::int64_t nextPrint = 1;
  struct PrintRequest {
    json message;
    tk::Completer<bool> printed;
  };
  std::map<std::int64_t, PrintRequest> prints;

  std::shared_ptr<PageDialogs> pushDialogs;
  std::shared_ptr<PageDialogs> trackingDialogs;

  // Without a binding (tests) text is measured with fixed advances.
  std::shared_ptr<tk::TextMeasurer> fallbackText = std::make_shared<tk::FixedAdvanceTextMeasurer>();
  // Declared before the tap, whose callbacks refresh it, and after options and fallbackText, which
  // its own options use.
  ExtensionPanel extension;
  std::shared_ptr<MessengerTap> tap;
  // Before the system host: it registers on this end's messenger.
  platform::host::ContextMenuHost contextMenu;
  tk::RecordingSystemHost system;
  tk::PlatformViewRegistry views;
  // One store shared by the home widget and live activity ends. Its directory is the one the
  // extension panel is given, so the panel reads what these ends write.
  std::shared_ptr<platform::host::AppGroupStore> appGroup;
  platform::host::HomeWidgetHost homeWidget;
  platform::host::LiveActivitiesHost liveActivities;
  platform::host::AppLinksHost appLinks;
  std::shared_ptr<platform::host::ConnectivityHost> connectivity;
  platform::host::LocalNotificationsHost notifications;
  platform::host::PackageInfoHost packageInfo;
  std::shared_ptr<platform::host::PushHost> push;
  platform::host::ShareHost share;
  std::shared_ptr<platform::host::TrackingHostService> tracking;
  platform::host::UrlLauncherHost urlLauncher;
  platform::host::VorlixRecordingHost vorlix;
  platform::host::DocumentPickerHost documents;
  platform::host::ImagePickerHost images;
  platform::host::PrintHost printer;
  platform::host::SaveDialogHost saver;
  FocusAlertHost focusAlert;
  FocusAppBlockerHost focusBlocker;
  std::unique_ptr<NativePlugins> plugins;
  std::unique_ptr<HostVorlixAnalytics> analytics;
  // Declared last: gone before the ends it tells.
  std::unique_ptr<tk::AppLifecycleListener> lifecycle;

  // The members come up first, then the page handlers, then analytics and plug-ins. Launch links
  // are handled last, when the ends that may receive them exist.
  State(tk::EventLoop& loop, const std::shared_ptr<tk::BinaryMessenger>& messenger, PageLink& page,
        HostServicesOptions givenOptions)
      : loop(loop),
        page(page),
        options(std::move(givenOptions)),
        pushDialogs(std::make_shared<PageDialogs>(page, "push")),
        trackingDialogs(std::make_shared<PageDialogs>(page, "tracking")),
        extension(loop, page,
                  {.storeDirectory = options.dataDirectory / "app_group",
                   .appGroup = std::string(platform::host::AppGroupStore::defaultAppGroup()),
                   .iconDirectory = options.iconDirectory.empty() ? host_services_detail::findIconDirectory()
                                                                  : options.iconDirectory,
                   .text = [this]() -> tk::TextMeasurer& {
                     // Looked up at each call, so a binding created after this object is used as
                     // soon as it exists.
                     auto* binding = tk::WidgetsBinding::instanceOrNull();
                     return binding != nullptr ? binding->pipeline().text() : *fallbackText;
                   },
                   .languages = ios::preferredLanguages([](const char* name) { return std::getenv(name); })}),
        tap(tapped(messenger)),
        contextMenu(tap, {.show = [this](const platform::host::ContextMenuHost::Menu& menu) { sendContextMenu(menu); },
                          .hide = [this] { this->page.send({{"type", "context_menu"}, {"menu", nullptr}}); }}),
        system(contextMenu.systemMessenger()),
        views(messenger),
        appGroup(std::make_shared<platform::host::AppGroupStore>(options.dataDirectory / "app_group")),
        homeWidget(tap, appGroup),
        liveActivities(tap, appGroup),
        appLinks(messenger),
        connectivity(platform::host::ConnectivityHost::start({.messenger = messenger})),
        notifications(messenger, options.dataDirectory),
        packageInfo(messenger),
        push(platform::host::PushHost::start(
            {.messenger = messenger,
             .dataDirectory = options.dataDirectory,
             .prompt = [weak = std::weak_ptr(pushDialogs)] { return host_services_detail::askPushPermission(weak); }})),
        share(messenger),
        tracking(platform::host::TrackingHostService::start(
            {.messenger = messenger,
             .dataDirectory = options.dataDirectory,
             .prompt = std::make_shared<host_services_detail::PageTrackingPrompt>(trackingDialogs)})),
        urlLauncher(messenger,
                    [this](const std::string& url) {
                      // Reports success as soon as the message is sent; no answer from the page is
                      // awaited.
                      this->page.send({{"type", "url_launcher"}, {"url", url}});
                      return true;
                    }),
        vorlix(messenger),
        documents(messenger, options.dataDirectory,
                  [this](std::vector<std::string> extensions) { return choose(std::move(extensions)); }),
        images(messenger, options.dataDirectory,
               [this](std::vector<std::string> extensions) { return choose(std::move(extensions)); }),
        printer(messenger, [this](platform::host::PrintHost::Job job) { return print(std::move(job)); }),
        saver(messenger, [this](platform::host::SaveDialogHost::Download file) { return save(std::move(file)); }),
        focusAlert(messenger, [this](const std::string& kind) { this->page.send({{"type", "focus_alert"}, {"kind", kind}}); }),
        focusBlocker(messenger, views,
                     [this](std::int64_t id, const FocusAppBlockerHost::Style& style, int blockedApps) {
                       // Sent for each paint, so making, restyling and repainting a row all reach
                       // the page as the same message, with the full style.
                       this->page.send({{"type", FocusAppBlockerHost::kViewType},
                                        {"id", id},
                                        {"label", blockedApps == 0 ? "No apps blocked" : "Apps blocked"},
                                        {"blockedApps", blockedApps},
                                        {"style", host_services_detail::styleJson(style)}});
                     }) {
    notifications.setListener([this](const platform::host::LocalNotificationsHost::Delivery& delivery) {
      // Title and body are added only when the delivery has them, so the page must expect either
      // to be absent.
      json banner = {{"id", delivery.id}, {"at", delivery.at.toIso8601String()}};
      if (delivery.title) banner["title"] = *delivery.title;
      if (delivery.body) banner["body"] = *delivery.body;
      this->page.send({{"type", "local_notifications"}, {"banner", std::move(banner)}});
    });
    share.setOnSheetOpened([this](const platform::host::ShareHost::Sheet& sheet) { sendSheet(sheet); });
    listenToPage();
    // The analytics channel is the framework's, not the recording end's.
    analytics = std::make_unique<HostVorlixAnalytics>(
        loop, tk::WidgetsBinding::instanceOrNull(),
        HostVorlixAnalyticsOptions{.messenger = messenger,
                                   .dataDirectory = options.dataDirectory,
                                   .appKey = [this] { return configuredVorlixAppKey(); }});
    // The destructor does not remove this listener, so it checks the flag before touching this. It
    // is added after analytics is built because it uses that pointer unchecked.
    page.addInputListener([weak = std::weak_ptr(alive), this](const json& message) {
      if (auto held = weak.lock(); held && *held) analytics->input(message);
    });
    // The notifications channel is the plug-in's, not the recording end's.
    vorlix.serve(platform::host::VorlixRecordingHost::kNotificationsChannel, false);
    // The two ways to open a URL differ: one feeds it to the app as an incoming link, the other
    // sends the page the same message the URL launcher does.
    plugins = std::make_unique<NativePlugins>(NativePlugins::Options{
        .messenger = messenger,
        .push = push,
        .openInApp = [this](const std::string& url) { appLinks.open(url); },
        .openInPage = [this](const std::string& url) { this->page.send({{"type", "url_launcher"}, {"url", url}}); }});
    // The tracking question waits while the page is hidden, as on a device in the background.
    if (tk::WidgetsBinding::instanceOrNull() != nullptr) {
      // Only with a binding is there a lifecycle to follow; without one, nothing here changes the
      // tracking service's active state.
      lifecycle = std::make_unique<tk::AppLifecycleListener>(tk::AppLifecycleListener::Callbacks{
          .onStateChange = [this](tk::AppLifecycleState state) {
            // Every state but resumed counts as inactive.
            tracking->setAppActive(state == tk::AppLifecycleState::resumed);
            if (state == tk::AppLifecycleState::resumed) plugins->becameActive();
          }});
    }
    // A plug-in that takes the launch options takes the launch link with them.
    const auto launchLink = options.launchLinks.empty() ? std::nullopt : std::optional(options.launchLinks.front());
    // Only the first link is offered to the plug-ins. If they do not take it, all links are opened
    // in order, the first included.
    if (!plugins->launch({.url = launchLink})) {
      for (const auto& link : options.launchLinks) appLinks.open(link);
    }
  }

  // Silences the guarded callbacks, closes the dialogs, takes the page handlers off and finally
  // fails the open requests. The members are still whole during all this, so code run by these
  // steps can still use them.
  ~State() {
    *alive = false;
    // Questions still open go before the ends that asked them.
    pushDialogs.reset();
    trackingDialogs.reset();
    liveActivities.appWillTerminate();
    // The handlers capture this without a guard, so they must be gone before the members are.
    for (const auto* type : kPageKinds) page.setHandler(type, nullptr);
    // Moved out before completing, so code that runs on an error and touches picks does not change
    // the map being looped over. The print requests below are treated the same way.
    auto open = std::move(picks);
    for (auto& [id, pick] : open) pick.chosen.completeError(std::runtime_error("the host closed the file chooser"));
    auto printing = std::move(prints);
    for (auto& [id, request] : printing) request.printed.completeError(std::runtime_error("the host closed the print dialog"));
  }

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The host messenger, with the page following the clipboard and the app-group writes.
  std::shared_ptr<MessengerTap> tapped(const std::shared_ptr<tk::BinaryMessenger>& messenger) {
    // Runs while the members are still being initialised. The callbacks may only be stored here,
    // since sendClipboard() uses system, which is built after the tap.
    auto out = std::make_shared<MessengerTap>(messenger);
    // Wraps an action so that it does nothing once State is gone or being destroyed.
    const auto guarded = [weak = std::weak_ptr(alive)](auto action) {
      return [weak, action] {
        if (auto held = weak.lock(); held && *held) action();
      };
    };
    out->watch(std::string(tk::SystemChannels::platform), "Clipboard.setData", guarded([this] { sendClipboard(); }));
    out->watch(platform::host::HomeWidgetHost::kChannelName, "", guarded([this] { extension.refresh(); }));
    out->watch(platform::host::LiveActivitiesHost::kChannelName, "", guarded([this] { extension.refresh(); }));
    return out;
  }

  // The message types whose handlers the destructor removes. Each type given a handler in
  // listenToPage() must be listed here, or that handler would stay behind with a dangling this.
  static constexpr const char* kPageKinds[] = {"clipboard", "connectivity", "links",   "share",
                                               "document_picker", "push", "tracking", "focus_blocked_apps_view",
                                               "print", "context_menu"};

  // The key of the app's last SDK configure call.
  std::optional<std::string> configuredVorlixAppKey() const {
    // The latest configure call wins. Until one has arrived with a string appId there is no key,
    // and the analytics asks through a callback, so a later call can still supply it.
    const auto calls = vorlix.argumentsOf(platform::host::VorlixRecordingHost::kCoreChannel, "configure");
    if (calls.empty() || !calls.back().is_object()) return std::nullopt;
    const auto id = calls.back().find("appId");
    if (id == calls.back().end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
  }

  void sendClipboard() {
    // Read from the system host at sending time; null tells the page that there is no text.
    const auto text = system.clipboardText();
    page.send({{"type", "clipboard"}, {"text", text ? json(*text) : json(nullptr)}});
  }

  void sendSheet(const platform::host::ShareHost::Sheet& sheet) {
    json shown = {{"origin", {{"x", sheet.x}, {"y", sheet.y}, {"width", sheet.width}, {"height", sheet.height}}}};
    // Bytes decide the kind of sheet: with any, it is sent as a file and its text is left out;
    // with none, only the text is sent. The bytes travel as base64 because JSON has no binary
    // type.
    if (sheet.bytes.empty()) {
      shown["text"] = sheet.text;
    } else {
      shown["bytes"] = tk::base64Encode(std::span<const std::uint8_t>(sheet.bytes));
      shown["fileName"] = sheet.fileName;
      shown["mimeType"] = host_services_detail::mimeTypeOf(sheet.fileName);
    }
    page.send({{"type", "share"}, {"sheet", std::move(shown)}});
  }

  // Asks the page for one file and returns a future that chosen() completes, or the destructor
  // fails. It has no time limit, so it stays open across page connections.
  tk::Future<std::optional<File>> choose(std::vector<std::string> extensions) {
    const auto id = nextPick++;
    json accept = json::array();
    // Extensions come without a dot and the page gets them with one: "pdf" becomes ".pdf".
    for (const auto& extension : extensions) accept.push_back("." + extension);
    // The map creates the entry, and its references stay valid when other requests are added.
    auto& pick = picks[id];
    pick.message = {{"type", "document_picker"}, {"request", id}, {"accept", std::move(accept)}, {"multiple", false}};
    page.send(pick.message);
    return pick.chosen.future();
  }

  // The page downloads the file; the browser keeps it in its downloads.
  tk::Future<std::optional<std::string>> save(platform::host::SaveDialogHost::Download file) {
    page.send({{"type", "save_dialog"},
               {"fileName", file.fileName},
               {"mimeType", host_services_detail::mimeTypeOf(file.fileName)},
               {"bytes", tk::base64Encode(std::span<const std::uint8_t>(file.bytes))}});
    // Completes at once, without hearing from the page. The path is built from the name alone:
    // "report.pdf" gives "Downloads/report.pdf".
    return tk::Future<std::optional<std::string>>::value(std::optional<std::string>("Downloads/" + file.fileName));
  }

  // Follows the same scheme as choose(): the message is stored under its id for sending again, and
  // printAnswered() completes the future.
  tk::Future<bool> print(platform::host::PrintHost::Job job) {
    const auto id = nextPrint++;
    auto& request = prints[id];
    request.message = {{"type", "print"},
                       {"request", id},
                       {"jobName", job.jobName},
                       {"bytes", tk::base64Encode(std::span<const std::uint8_t>(job.bytes))}};
    page.send(request.message);
    return request.printed.future();
  }

  // The id goes out with the menu and comes back in contextMenuAnswered(), which hands it to the
  // context menu end along with the choice.
  void sendContextMenu(const platform::host::ContextMenuHost::Menu& menu) {
    page.send({{"type", "context_menu"},
               {"menu",
                {{"id", menu.id}, {"x", menu.x}, {"y", menu.y}, {"width", menu.width}, {"height", menu.height},
                 {"items", menu.items}}}});
  }

  // {"menu": id, "picked": index} or {"menu": id, "dismissed": true}.
  void contextMenuAnswered(const json& message) {
    const auto menu = message.find("menu");
    // An answer without an integer menu id cannot be matched to a menu and is ignored.
    if (menu == message.end() || !menu->is_number_integer()) return;
    const auto picked = message.find("picked");
    // A picked index takes precedence, so "dismissed" is looked at only when there is none. The
    // result is spawned because this handler has nothing to wait with.
    if (picked != message.end() && picked->is_number_integer()) {
      tk::spawn(contextMenu.pick(menu->get<std::int64_t>(), picked->get<std::int64_t>()));
    } else if (message.value("dismissed", false)) {
      tk::spawn(contextMenu.dismiss(menu->get<std::int64_t>()));
    }
  }

  // {"request", "printed": bool}.
  void printAnswered(const json& message) {
    const auto request = message.find("request");
    if (request == message.end() || !request->is_number_integer()) return;
    const auto it = prints.find(request->get<std::int64_t>());
    // Unknown ids are ignored, which covers a second answer to a request already settled.
    if (it == prints.end()) return;
    // Taken out of the map before completing, so code that runs on completion finds the request
    // closed and may start another. A missing "printed" counts as not printed.
    auto answered = std::move(it->second);
    prints.erase(it);
    answered.printed.complete(message.value("printed", false));
  }

  // {"request", "files": [{"name", "mimeType"?, "bytes": base64}]}; no file: cancelled.
  void chosen(const json& message) {
    const auto request = message.find("request");
    if (request == message.end() || !request->is_number_integer()) return;
    const auto it = picks.find(request->get<std::int64_t>());
    if (it == picks.end()) return;
    // Removed first, as in printAnswered(), so each way out below completes a request that is no
    // longer listed.
    auto pick = std::move(it->second);
    picks.erase(it);
    const auto files = message.find("files");
    if (files == message.end() || !files->is_array() || files->empty()) {
      pick.chosen.complete(std::nullopt);
      return;
    }
    // Only the first file is used, in line with the "multiple": false that choose() sends.
    const auto& first = files->front();
    const auto name = first.is_object() ? host_services_detail::textField(first, "name") : std::nullopt;
    const auto base64 = first.is_object() ? host_services_detail::textField(first, "bytes") : std::nullopt;
    const auto bytes = base64 ? tk::base64Decode(*base64) : std::nullopt;
    // A file that cannot be used is an error, kept apart from the nullopt that means the user
    // cancelled.
    if (!name || !bytes) {
      pick.chosen.completeError(std::runtime_error("the page sent a file without a name or readable bytes"));
      return;
    }
    pick.chosen.complete(File{*name, std::vector<std::uint8_t>(bytes->begin(), bytes->end())});
  }

  // The value is remembered for the next page that connects, and the connectivity end is
  // overridden with it: true reads as wifi, false as no connection.
  void setOnline(bool isOnline) {
    online = isOnline;
    using platform::plugins::ConnectivityResult;
    connectivity->setOverride(platform::plugins::ConnectivityResults{isOnline ? ConnectivityResult::wifi
                                                                              : ConnectivityResult::none});
  }

  // Sets one handler for each message type in kPageKinds, plus a listener for new connections.
  // Malformed messages are mostly dropped without an answer.
  void listenToPage() {
    page.setHandler("clipboard", [this](const json& message) {
      const auto text = message.find("text");
      if (text == message.end()) return;
      // A message without "text" changes nothing, while one whose text is null or not a string
      // clears the clipboard.
      system.setClipboardText(text->is_string() ? std::optional(text->get<std::string>()) : std::nullopt);
    });
    page.setHandler("connectivity", [this](const json& message) {
      if (const auto it = message.find("online"); it != message.end() && it->is_boolean()) setOnline(it->get<bool>());
    });
    page.setHandler("links", [this](const json& message) {
      // An empty link is dropped here and does not reach the app.
      if (auto link = host_services_detail::textField(message, "link"); link && !link->empty()) {
        appLinks.open(std::move(*link));
      }
    });
    page.setHandler("share", [this](const json& message) {
      if (message.value("closed", false)) share.closeSheet();
    });
    page.setHandler("document_picker", [this](const json& message) { chosen(message); });
    page.setHandler("print", [this](const json& message) { printAnswered(message); });
    page.setHandler("context_menu", [this](const json& message) { contextMenuAnswered(message); });
    page.setHandler("push", [this](const json& message) {
      // Dialog answers share the "push" type with the panel's own messages, so the dialogs look
      // first and the rest runs only if they did not take it.
      if (pushDialogs->answer(message)) return;
      if (const auto sent = message.find("send"); sent != message.end() && sent->is_object()) {
        auto push = host_services_detail::pushFromPage(*sent);
        // The app receives the push as one in the foreground, and the page gets it back as a
        // banner with its new id, ready to be returned in "open".
        this->push->receiveInForeground(push);
        page.send({{"type", "push"}, {"banner", host_services_detail::pushJson(push)}});
      } else if (const auto opened = message.find("open"); opened != message.end() && opened->is_object()) {
        // The opened push comes from the page and may not parse. That is logged, so the exception
        // does not leave the handler.
        try {
          this->push->openFromBackground(platform::plugins::PushMessage::fromEncodable(tk::EncodableValue::fromJson(*opened)));
        } catch (const std::invalid_argument& error) {
          tk::Log::console("push: the page opened a malformed push: {}", error.what());
        }
      }
    });
    // The result is not needed, because this type carries nothing but dialog answers.
    page.setHandler("tracking", [this](const json& message) { trackingDialogs->answer(message); });
    // The content does not matter: a message of this type is a request to draw the rows again.
    page.setHandler("focus_blocked_apps_view", [this](const json&) { focusBlocker.repaint(); });
    // Like the input listener, this one is not removed by the destructor, so it checks that State
    // still exists before using this.
    page.addConnectListener([weak = std::weak_ptr(alive), this] {
      if (weak.expired()) return;
      onPageConnected();
    });
  }

  // A new page knows nothing of what came before, so everything still open or shown is sent to it
  // again.
  void onPageConnected() {
    // The page adopts the state kept here, or gives its own when there is none yet.
    page.send({{"type", "connectivity"}, {"online", online ? json(*online) : json(nullptr)}});
    sendClipboard();
    for (const auto& sheet : share.openSheets()) sendSheet(sheet);
    // Sent with the original request ids, so an answer from the new page completes the future the
    // app is already waiting on.
    for (const auto& [id, pick] : picks) page.send(pick.message);
    for (const auto& [id, request] : prints) page.send(request.message);
    pushDialogs->resend();
    trackingDialogs->resend();
    focusBlocker.repaint();
    extension.refresh();
  }
};

HostServices::HostServices(tk::EventLoop& loop, std::shared_ptr<tk::BinaryMessenger> hostMessenger, PageLink& page,
                           HostServicesOptions options)
    : _state(std::make_unique<State>(loop, hostMessenger, page, std::move(options))) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
HostServices::~HostServices() = default;

}  // namespace host
