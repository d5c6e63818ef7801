// Every host end as the app reaches it over the bridge, with what its page
// part is sent and what the page's answers do.
#include "host/host_services.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/test/fake_page_link.hpp"
#include "platform/host/app_group_store.hpp"
#include "platform/ios/user_defaults.hpp"
#include "platform/plugins/channel_app_links.hpp"
#include "platform/plugins/channel_connectivity.hpp"
#include "platform/plugins/channel_document_picker.hpp"
#include "platform/plugins/channel_home_widget.hpp"
#include "platform/plugins/channel_image_picker.hpp"
#include "platform/plugins/channel_live_activities.hpp"
#include "platform/plugins/channel_local_notifications.hpp"
#include "platform/plugins/channel_print_service.hpp"
#include "platform/plugins/channel_push_messaging.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_tracking_host.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/channels/platform_views_service.hpp"
#include "toolkit/channels/standard_message_codec.hpp"

namespace host::host_services_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::plugins::ConnectivityResult;
using platform::plugins::ConnectivityResults;

// Puts the app's channel clients on one end of a bridge and the real host services on the other,
// with a fake page behind them. Tests call a client, let the loop run, look at what the page was
// sent and deliver the page's answer. Time moves only when a test advances the clock.
struct HostServicesTest : ::testing::Test {
  // Thursday 27 March 2025, 12:00 UTC.
  tk::FakeClock clock{tk::DateTime::utc(2025, 3, 27, 12).instant()};
  tk::EventLoop loop{clock};
  const fs::path data = fs::temp_directory_path() / ("quorvel-host-services-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  testing::FakePageLink page;
  // Declared last, as it is built on the loop, the bridge, the page and the data directory above
  // it.
  std::unique_ptr<HostServices> services;

  HostServicesTest() { start(); }
  ~HostServicesTest() override {
    // The services go first, so nothing is still using the directory when it is removed.
    services.reset();
    fs::remove_all(data);
  }

  // Can be called again to restart the host on the same bridge and page. What the data directory
  // holds is kept across the restart unless the test removes it.
  void start(std::vector<std::string> links = {}) {
    // The old services are ended before new ones are made; otherwise the old ones, going later,
    // could take away handlers the new ones had just set.
    services.reset();
    // The icon directory comes from the environment; without the variable an empty path is passed.
    const char* icons = std::getenv("QUORVEL_ICON_DIR");
    services = std::make_unique<HostServices>(
        loop, bridge.host(), page,
        HostServicesOptions{.dataDirectory = data,
                            .launchLinks = std::move(links),
                            .iconDirectory = icons != nullptr ? fs::path(icons) : fs::path()});
  }

  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
  // The host's error code for the call, "" when it succeeded, "pending" when it has not answered.
  template <class T>
  std::string errorCodeOf(const tk::Future<T>& future) {
    // Gives the host the chance to answer; a call that still waits, for instance on a dialog, is
    // reported as pending and not waited for.
    loop.runUntilIdle();
    if (!future.isDone()) return "pending";
    try {
      future.get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    } catch (...) {
      // Any failure that is not a platform exception and so carries no code.
      return "other";
    }
    return "";
  }
  // Calls a method by channel and name, for ends that are tested without a client class and for
  // arguments a client would not send.
  tk::Future<tk::EncodableValue> call(const char* channel, std::string method, tk::EncodableValue arguments = {}) {
    return tk::MethodChannel(channel, bridge.app()).invokeMethod(std::move(method), std::move(arguments));
  }
  // The page answers the last dialog of `type` with `value`; false when there is none.
  bool answerDialog(const char* type, const json& value) {
    // The id is read from the dialog the page was last sent, so the answer matches the open
    // question. The result says that a handler took the message, not that the host accepted the
    // value.
    const auto dialog = page.lastOf(type);
    if (!dialog.contains("dialog")) return false;
    const bool taken = page.deliver({{"type", type}, {"dialog", dialog["dialog"]["id"]}, {"value", value}});
    loop.runUntilIdle();
    return taken;
  }
};

TEST_F(HostServicesTest, TheConnectivityFollowsThePagesOnlineStateAndIsGivenBackToAPageThatConnects) {
  // Nothing kept yet: the page is asked for its own.
  page.connect();
  // A null state is the question; a page answers it with its own message of the same type.
  EXPECT_EQ(page.lastOf("connectivity"), (json{{"type", "connectivity"}, {"online", nullptr}}));

  platform::plugins::ChannelConnectivity connectivity(bridge.app());
  std::vector<ConnectivityResults> changes;
  auto subscription = connectivity.onConnectivityChanged().listen(
      [&](const ConnectivityResults& results) { changes.push_back(results); });
  loop.runUntilIdle();
  // Drops whatever subscribing itself reported, so that only the page's changes are looked at
  // below.
  changes.clear();

  // Ends offline on purpose: if the malformed message after the loop were read as online, the
  // result would turn to wifi and show it.
  const struct {
    bool online;
    ConnectivityResult kind;
  } cases[] = {{false, ConnectivityResult::none}, {true, ConnectivityResult::wifi}, {false, ConnectivityResult::none}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.online);
    ASSERT_TRUE(page.deliver({{"type", "connectivity"}, {"online", c.online}}));
    loop.runUntilIdle();
    // The state can be asked for and is also announced to listeners; both ways have to agree.
    EXPECT_EQ(settled(connectivity.checkConnectivity()), ConnectivityResults{c.kind});
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), ConnectivityResults{c.kind});
  }
  // A malformed state changes nothing.
  page.deliver({{"type", "connectivity"}, {"online", "yes"}});
  EXPECT_EQ(settled(connectivity.checkConnectivity()), ConnectivityResults{ConnectivityResult::none});

  page.sent.clear();
  page.connect();
  // Now that a state is known, a connecting page is given it instead of being asked.
  EXPECT_EQ(page.lastOf("connectivity"), (json{{"type", "connectivity"}, {"online", false}}));
}

TEST_F(HostServicesTest, LaunchLinksThenThePanelsLinksReachTheAppInOrder) {
  // Restarted with links, as when the app is opened by them. They have to wait in the host,
  // because the app starts to listen only later.
  start({"quorvel://sheets/1", "quorvel://sheets/2"});
  platform::plugins::ChannelAppLinks links(bridge.app());
  std::vector<std::string> opened;
  auto subscription = links.uriLinkStream().listen([&](const std::string& link) { opened.push_back(link); });
  loop.runUntilIdle();

  EXPECT_TRUE(page.deliver({{"type", "links"}, {"link", "quorvel://folders/3"}}));
  // An empty link and one that is not a string are dropped; the list checked below shows that
  // neither reached the app.
  page.deliver({{"type", "links"}, {"link", ""}});
  page.deliver({{"type", "links"}, {"link", 4}});
  loop.runUntilIdle();
  EXPECT_EQ(opened, (std::vector<std::string>{"quorvel://sheets/1", "quorvel://sheets/2", "quorvel://folders/3"}));
}

TEST_F(HostServicesTest, OnlyLaunchableUrlsOpenATabOfThePage) {
  platform::plugins::ChannelUrlLauncher launcher(bridge.app());
  // Web and mail addresses are opened; a script or a local file is answered with false, not with
  // an error.
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://quorvel.test/help", true},
      {"mailto:help@quorvel.test", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each address, so the count below belongs to this one alone.
    page.sent.clear();
    EXPECT_EQ(settled(launcher.launch(c.url)), c.opened);
    EXPECT_EQ(page.sentOf("url_launcher").size(), c.opened ? 1U : 0U);
    if (c.opened) EXPECT_EQ(page.lastOf("url_launcher")["url"], c.url);
  }
}

TEST_F(HostServicesTest, AShareSheetShowsOnThePageUntilThePageClosesIt) {
  platform::plugins::ChannelShareSheet sheet(bridge.app());
  auto shared = sheet.share("Révise avec moi : quorvel://sheets/1", {.x = 10, .y = 20, .width = 30, .height = 40});
  loop.runUntilIdle();
  // Showing the sheet does not finish the call; only the page's message that it closed does.
  EXPECT_FALSE(shared.isDone());
  EXPECT_EQ(page.lastOf("share")["sheet"],
            (json{{"text", "Révise avec moi : quorvel://sheets/1"},
                  {"origin", {{"x", 10.0}, {"y", 20.0}, {"width", 30.0}, {"height", 40.0}}}}));

  // A page that connects while it is open shows it too.
  page.sent.clear();
  page.connect();
  // The open sheet is state the host keeps, so a reloaded page gets it again without the app
  // asking twice.
  EXPECT_EQ(page.sentOf("share").size(), 1U);

  page.deliver({{"type", "share"}, {"closed", true}});
  settled(shared);
}

TEST_F(HostServicesTest, AFileSharedOrPrintedReachesThePageAsBase64AndThePagesAnswerSettlesTheCall) {
  // Six bytes that spell %PDF-1, which is what the encoded text is compared with below.
  const std::vector<std::uint8_t> pdf{'%', 'P', 'D', 'F', '-', '1'};
  platform::plugins::ChannelShareSheet sheet(bridge.app());
  auto shared = sheet.shareFile(pdf, "document.pdf", {});
  loop.runUntilIdle();
  const auto shown = page.lastOf("share")["sheet"];
  EXPECT_EQ(shown["fileName"], "document.pdf");
  // The test passes only bytes and a file name, yet the page is told the type as well.
  EXPECT_EQ(shown["mimeType"], "application/pdf");
  EXPECT_EQ(shown["bytes"], tk::base64Encode("%PDF-1"));
  EXPECT_FALSE(shown.contains("text"));
  page.deliver({{"type", "share"}, {"closed", true}});
  settled(shared);

  platform::plugins::ChannelPrintService printer(bridge.app());
  for (const bool printed : {true, false}) {
    auto job = printer.printPdf(pdf, "Fiche");
    loop.runUntilIdle();
    // Kept from before the message list is cleared, because its request number is needed for the
    // real answer.
    const auto asked = page.lastOf("print");
    EXPECT_EQ(asked["jobName"], "Fiche");
    EXPECT_EQ(asked["bytes"], tk::base64Encode("%PDF-1"));
    EXPECT_FALSE(job.isDone());
    // A page that connects meanwhile is asked again; answering an unknown request does nothing.
    page.sent.clear();
    page.connect();
    EXPECT_EQ(page.sentOf("print").size(), 1U);
    // It says printed, so a host that ignored the request number would finish the job here.
    page.deliver({{"type", "print"}, {"request", 999}, {"printed", true}});
    loop.runUntilIdle();
    EXPECT_FALSE(job.isDone());
    page.deliver({{"type", "print"}, {"request", asked["request"]}, {"printed", printed}});
    // The page's word is passed on as it is: a cancelled print is a normal false and not an error.
    EXPECT_EQ(settled(job), printed);
  }
}

TEST_F(HostServicesTest, ThePictureChooserIsThePagesFileChooserForPictures) {
  platform::plugins::ChannelImagePicker picker(bridge.app());
  // Choosing from the gallery uses the same message and answer as the document picker; the
  // accepted extensions are what makes it a picture chooser.
  auto picked = picker.pickImage(platform::plugins::ImageSource::gallery);
  loop.runUntilIdle();
  const auto message = page.lastOf("document_picker");
  EXPECT_EQ(message["accept"], (json{".jpg", ".jpeg", ".png", ".heic", ".webp", ".gif"}));
  page.deliver({{"type", "document_picker"},
                {"request", message["request"]},
                {"files", {{{"name", "photo.png"}, {"bytes", tk::base64Encode("png bytes")}}}}});
  // The app gets a path and not the bytes: the host has decoded them and written them to a file,
  // which is read back here.
  const auto path = settled(picked);
  ASSERT_TRUE(path.has_value());
  std::ifstream in(*path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "png bytes");
}

TEST_F(HostServicesTest, TheDocumentPickerAsksThePagesFileChooser) {
  platform::plugins::ChannelDocumentPicker picker(bridge.app());
  // Reads the latest request and gives its number, so it may be called only after the loop has run
  // and the page has been asked. Each pick opens a request of its own.
  const auto request = [&] {
    const auto message = page.lastOf("document_picker");
    EXPECT_EQ(message["accept"], (json{".pdf", ".docx"}));
    EXPECT_EQ(message["multiple"], false);
    return message["request"];
  };

  // Chosen: the app reads a local copy.
  auto chosen = picker.pickSingle({"pdf", "docx"});
  loop.runUntilIdle();
  page.deliver({{"type", "document_picker"},
                {"request", request()},
                {"files", {{{"name", "cours.pdf"}, {"mimeType", "application/pdf"}, {"bytes", tk::base64Encode("%PDF")}}}}});
  const auto document = settled(chosen);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(document->name, "cours.pdf");
  // The size of the decoded file: %PDF is 4 bytes, while its base64 text is 8 characters long.
  EXPECT_EQ(document->size, 4U);
  std::ifstream in(document->path.value(), std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "%PDF");

  // Cancelled.
  auto cancelled = picker.pickSingle({"pdf", "docx"});
  loop.runUntilIdle();
  // An empty list of files means that the user cancelled, which gives no document instead of an
  // error.
  page.deliver({{"type", "document_picker"}, {"request", request()}, {"files", json::array()}});
  EXPECT_EQ(settled(cancelled), std::nullopt);

  // Bytes that are not base64 fail the pick instead of giving a wrong file.
  auto garbled = picker.pickSingle({"pdf", "docx"});
  loop.runUntilIdle();
  page.deliver({{"type", "document_picker"},
                {"request", request()},
                {"files", {{{"name", "cours.pdf"}, {"bytes", "not base64!"}}}}});
  EXPECT_EQ(errorCodeOf(garbled), "PICKER_FAILED");

  // An answer to no open request is dropped.
  EXPECT_TRUE(page.deliver({{"type", "document_picker"}, {"request", 99}, {"files", json::array()}}));
}

TEST_F(HostServicesTest, TheClipboardGoesBothWaysBetweenTheAppAndThePage) {
  tk::Clipboard clipboard(bridge.app());
  // What the app copies is pushed to the page at once, so that the browser's clipboard can follow.
  settled(clipboard.setData("copied in the app"));
  EXPECT_EQ(page.lastOf("clipboard"), (json{{"type", "clipboard"}, {"text", "copied in the app"}}));

  // The page reports a copy made outside the app; the host keeps the text and answers the app's
  // next read from it.
  page.deliver({{"type", "clipboard"}, {"text", "copied in the browser"}});
  EXPECT_EQ(settled(clipboard.getData()), "copied in the browser");
  EXPECT_TRUE(settled(clipboard.hasStrings()));
}

TEST_F(HostServicesTest, AReminderIsABannerOfThePageAtItsTimeOnTheLoopsClock) {
  platform::plugins::ChannelLocalNotifications notifications(bridge.app());
  // The date is an instant in UTC. The time zone beside it does not shift it: the banner below
  // still carries 12:30 UTC, which is 13:30 in Paris on that day.
  settled(notifications.zonedSchedule({.id = 7,
                                       .title = "Révision",
                                       .body = "Ta fiche t'attend",
                                       .date = tk::DateTime::utc(2025, 3, 27, 12, 30),
                                       .timeZone = "Europe/Paris"}));
  // The clock starts at 12:00, so this stops at 12:29, one minute early. The second step reaches
  // 12:30 exactly, and the banner must appear then and not later.
  clock.advance(std::chrono::minutes(29));
  EXPECT_TRUE(page.sentOf("local_notifications").empty());
  clock.advance(std::chrono::minutes(1));
  EXPECT_EQ(page.lastOf("local_notifications")["banner"],
            (json{{"id", 7}, {"at", "2025-03-27T12:30:00.000Z"}, {"title", "Révision"}, {"body", "Ta fiche t'attend"}}));
}

TEST_F(HostServicesTest, ThePushQuestionIsAPageDialogWhoseAnswerIsKept) {
  using Status = platform::plugins::PushMessaging::AuthorizationStatus;
  // Closing the dialog without an answer, sent as null, counts as a refusal.
  const struct {
    json answer;
    Status status;
  } cases[] = {{"allow", Status::authorized}, {"deny", Status::denied}, {nullptr, Status::denied}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    // The answer is kept in the data directory, so each case deletes it and restarts; otherwise
    // the second case would get the first one's answer without a dialog.
    fs::remove_all(data);
    start();
    platform::plugins::ChannelPushMessaging push(bridge.app());
    auto settings = push.requestPermission({});
    loop.runUntilIdle();
    // The app's call stays open as long as the dialog does.
    EXPECT_FALSE(settings.isDone());
    ASSERT_TRUE(answerDialog("push", c.answer));
    EXPECT_EQ(settled(settings).authorizationStatus, c.status);
    // Decided: asked no more.
    page.sent.clear();
    // The second request is settled from the stored answer, with no page taking part.
    EXPECT_EQ(settled(push.requestPermission({})).authorizationStatus, c.status);
    EXPECT_TRUE(page.sentOf("push").empty());
  }
}

TEST_F(HostServicesTest, APushFromThePanelReachesTheAppAndShowsABannerThatOpensIt) {
  platform::plugins::ChannelPushMessaging push(bridge.app());
  std::vector<platform::plugins::PushMessage> received;
  std::vector<platform::plugins::PushMessage> opened;
  auto onMessage = push.onMessage().listen([&](const auto& message) { received.push_back(message); });
  auto onOpened = push.onMessageOpenedApp().listen([&](const auto& message) { opened.push_back(message); });
  // Lets both subscriptions reach the host before the push is sent, since a message that nobody
  // listens for yet would not test the delivery.
  loop.runUntilIdle();

  page.deliver({{"type", "push"}, {"send", {{"title", "Streak"}, {"body", "3 jours !"}, {"data", {{"screen", "home"}}}}}});
  loop.runUntilIdle();
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0].notification->title, "Streak");
  EXPECT_EQ(received[0].data, (nlohmann::ordered_json{{"screen", "home"}}));
  // The banner holds the whole message, so the page can hand it back unchanged when it is clicked
  // and the host needs no lookup.
  const auto banner = page.lastOf("push")["banner"];
  EXPECT_EQ(banner["notification"], (json{{"title", "Streak"}, {"body", "3 jours !"}}));

  page.deliver({{"type", "push"}, {"open", banner}});
  loop.runUntilIdle();
  ASSERT_EQ(opened.size(), 1U);
  // Opening the banner gives the app a message equal to the one it received earlier, data
  // included.
  EXPECT_EQ(opened[0], received[0]);
}

TEST_F(HostServicesTest, TheTrackingQuestionIsAPageDialogAndOnlyItsOwnActionsAnswerIt) {
  using Status = platform::plugins::TrackingAuthorizationStatus;
  platform::plugins::ChannelTrackingHost tracking(bridge.app());
  auto status = tracking.requestTrackingAuthorization();
  loop.runUntilIdle();
  const auto dialog = page.lastOf("tracking")["dialog"];
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["actions"].size(), 2U);

  // A value the dialog did not offer, or an unknown dialog, answers nothing.
  answerDialog("tracking", "authorized");
  EXPECT_FALSE(status.isDone());
  // The value is a valid one here, but the dialog number is not; both have to match.
  page.deliver({{"type", "tracking"}, {"dialog", 42}, {"value", "allow"}});
  loop.runUntilIdle();
  EXPECT_FALSE(status.isDone());

  // Still open: a page that connects is asked again.
  page.sent.clear();
  page.connect();
  // The same dialog with the same number, so an answer from the reconnected page still counts.
  EXPECT_EQ(page.lastOf("tracking")["dialog"], dialog);

  ASSERT_TRUE(answerDialog("tracking", "allow"));
  EXPECT_EQ(settled(status), Status::authorized);
}

// The kind must be one of three known names inside a map. An unknown kind and a bare string both
// fail with the same code, and the page hears nothing of either.
TEST_F(HostServicesTest, FocusAlertsSoundATonePerKindOnThePage) {
  const struct {
    tk::EncodableValue arguments;
    const char* error;
    const char* tone;
  } cases[] = {
      {tk::EncodableMap{{"kind", "breakStart"}}, "", "breakStart"},
      {tk::EncodableMap{{"kind", "workStart"}}, "", "workStart"},
      {tk::EncodableMap{{"kind", "sessionEnd"}}, "", "sessionEnd"},
      {tk::EncodableMap{{"kind", "party"}}, "WRONG_ARGS", nullptr},
      {tk::EncodableValue("breakStart"), "WRONG_ARGS", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.debugString());
    page.sent.clear();
    EXPECT_EQ(errorCodeOf(call("focus_alert", "play", c.arguments)), c.error);
    if (c.tone != nullptr) {
      // Compares the whole list, so a tone that was sent twice would fail as well.
      EXPECT_EQ(page.sentOf("focus_alert"), (std::vector<json>{{{"type", "focus_alert"}, {"kind", c.tone}}}));
    } else {
      EXPECT_TRUE(page.sentOf("focus_alert").empty());
    }
  }
  // A method the channel does not have fails without a platform error code.
  EXPECT_EQ(errorCodeOf(call("focus_alert", "stop")), "other");
}

// The calls succeed with answers that mean nothing can be blocked: not available, no permission,
// zero apps. Starting and stopping answer null instead of failing, so the app needs no special
// case.
TEST_F(HostServicesTest, TheAppBlockerAnswersAsADeviceUnableToBlockApps) {
  const struct {
    const char* method;
    tk::EncodableValue answer;
  } cases[] = {
      {"isAvailable", false},         {"authorizationStatus", "unavailable"}, {"requestAuthorization", false},
      {"pickApps", 0},                {"getSelectedCount", 0},                {"startBlocking", nullptr},
      {"stopBlocking", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(settled(call("focus_app_blocker", c.method)), c.answer);
  }
}

TEST_F(HostServicesTest, TheBlockedAppsRowIsDrawnWithItsStyleAndRestyledUntilDisposed) {
  // Colours with full alpha, such as 0xFFFFFFFF, do not fit a signed 32-bit integer, so they are
  // sent explicitly as 64-bit ones.
  const auto styleMap = [](bool dark, std::int64_t border) {
    return tk::EncodableMap{{"isDark", dark},
                            {"border", tk::EncodableValue::int64(border)},
                            {"plusFill", tk::EncodableValue::int64(0xFFE0E0E0)},
                            {"plusText", tk::EncodableValue::int64(0xFF707070)}};
  };
  tk::PlatformViewsService views(bridge.app());
  // Creating the view is enough to have its row drawn; the page has it once the id comes back.
  const auto id = settled(views.create("focus_blocked_apps_view", styleMap(false, 0xFFFFFFFF)));
  auto row = page.lastOf("focus_blocked_apps_view");
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["label"], "No apps blocked");
  EXPECT_EQ(row["style"], (json{{"isDark", false}, {"border", 0xFFFFFFFFu}, {"plusFill", 0xFFE0E0E0u}, {"plusText", 0xFF707070u}}));

  // The theme changes: the row is drawn again in the new style.
  settled(call("focus_app_blocker", "updateBlockedAppsStyle", styleMap(true, 0xFF1C1C1E)));
  row = page.lastOf("focus_blocked_apps_view");
  EXPECT_EQ(row["style"]["isDark"], true);
  EXPECT_EQ(row["style"]["border"], 0xFF1C1C1Eu);

  // Malformed styles are refused and change nothing.
  page.sent.clear();
  // A wrong type in a single field refuses the whole style; the row is not drawn again with half
  // of it.
  EXPECT_EQ(errorCodeOf(call("focus_app_blocker", "updateBlockedAppsStyle",
                             tk::EncodableMap{{"isDark", "yes"}})),
            "WRONG_ARGS");
  // The same check guards the creation of a view, so a bad style gives an error and no row.
  EXPECT_EQ(errorCodeOf(views.create("focus_blocked_apps_view", tk::EncodableMap{{"border", "white"}})), "WRONG_ARGS");
  EXPECT_TRUE(page.sentOf("focus_blocked_apps_view").empty());

  // Disposed: no more drawing.
  settled(views.dispose(id));
  // With no row left the update still succeeds; it just has nothing to draw. The message list was
  // cleared earlier and must still be empty.
  settled(call("focus_app_blocker", "updateBlockedAppsStyle", styleMap(false, 0xFFFFFFFF)));
  EXPECT_TRUE(page.sentOf("focus_blocked_apps_view").empty());
}

TEST_F(HostServicesTest, WidgetSnapshotsAndLiveActivitiesAreWrittenToTheAppGroupSuiteUnderTheDataDirectory) {
  platform::plugins::ChannelHomeWidget homeWidget(bridge.app());
  // The snapshot is text to the host: it is read back below exactly as it was given.
  settled(homeWidget.update(R"({"streak":3})"));
  platform::plugins::ChannelLiveActivities activities(bridge.app());
  settled(activities.init({.appGroupId = std::string(platform::host::AppGroupStore::defaultAppGroup())}));
  settled(activities.createActivity("1b4e28ba-2fa1-41d2-883f-0016d3cca427", tk::EncodableMap{{"phase", "work"}}, {}));

  // Reads the suite from the disk location directly, as another process would, instead of asking
  // the services that wrote it.
  const auto suite = ios::UserDefaults::suite(data / "app_group", platform::host::AppGroupStore::defaultAppGroup());
  ASSERT_TRUE(suite.has_value()) << suite.error();
  EXPECT_EQ(suite->string("home_widget_snapshot"), R"({"streak":3})");
  // Each value is stored under the activity's id in upper case, an underscore and the name of the
  // field, although the id was given in lower case.
  EXPECT_EQ(suite->string("1B4E28BA-2FA1-41D2-883F-0016D3CCA427_phase"), "work");
}

TEST_F(HostServicesTest, TheExtensionPanelFollowsTheAppGroupSuiteAndTicksWhileATimerShows) {
  // The page connects: the widgets as they stand.
  page.connect();
  auto panel = page.lastOf("extension");
  ASSERT_TRUE(panel["views"].is_array());
  std::vector<std::string> titles;
  for (const auto& view : panel["views"]) {
    titles.push_back(view["title"]);
    EXPECT_TRUE(view["list"]["items"].is_array());
    // The view's size and the size of its drawing are sent separately and must agree.
    EXPECT_EQ(view["size"], view["list"]["size"]);
  }
  ASSERT_GE(titles.size(), 2U);
  EXPECT_NE(titles[0].find(" · small"), std::string::npos) << titles[0];
  EXPECT_EQ(panel["views"][0]["size"], (json{170, 170}));

  // A focus session starts: its lock screen joins the panel, its timer counting down.
  platform::plugins::ChannelLiveActivities activities(bridge.app());
  settled(activities.init({.appGroupId = std::string(platform::host::AppGroupStore::defaultAppGroup())}));
  // Taken from the fake clock, so the timer has its full 25 minutes when it is first drawn.
  const auto start = clock.nowUtc();
  // The dates travel as milliseconds since the epoch, in floating point.
  settled(activities.createActivity(
      "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
      tk::EncodableMap{{"kind", "focus"},
                       {"mode", "timer"},
                       {"tag", "Maths"},
                       {"startDate", static_cast<double>(start.millisecondsSinceEpoch())},
                       {"endDate", static_cast<double>(start.add(std::chrono::minutes(25)).millisecondsSinceEpoch())}},
      {}));
  panel = page.lastOf("extension");
  // The activity adds one view after the widgets, so it is the last one and the others keep their
  // places.
  ASSERT_EQ(panel["views"].size(), titles.size() + 1);
  const auto lockScreen = panel["views"].back();
  EXPECT_EQ(lockScreen["title"], "Live activity · lock screen");
  EXPECT_EQ(lockScreen["size"][0], 364);
  // Each symbol the lock screen uses must have an icon; the dump names those that do not.
  EXPECT_TRUE(lockScreen["missing"].empty()) << lockScreen["missing"].dump();
  // Collects the text items of a drawing in paint order, so a test can look for a time without
  // knowing where it stands.
  const auto texts = [](const json& list) {
    std::vector<std::string> out;
    for (const auto& item : list["items"]) {
      if (item.value("op", "") == "text") out.push_back(item["text"]);
    }
    return out;
  };
  EXPECT_THAT(texts(lockScreen["list"]), ::testing::Contains("0:25:00"));

  // A second later the timer reads one second less, without the app doing anything.
  const auto sent = page.sentOf("extension").size();
  clock.advance(std::chrono::seconds(1));
  ASSERT_EQ(page.sentOf("extension").size(), sent + 1);
  EXPECT_THAT(texts(page.lastOf("extension")["views"].back()["list"]), ::testing::Contains("0:24:59"));

  // Ended and cleared: gone from the panel.
  settled(activities.endAllActivities());
  // Ending the activities takes their view out again and leaves the widgets as they were.
  EXPECT_EQ(page.lastOf("extension")["views"].size(), titles.size());
}

// Handlers are checked before and after, so a type that was never registered cannot pass as one
// that was removed. The fake page has no way to take off a connect listener, so the last step
// really calls those the ended services left behind, and they must cope with it.
TEST_F(HostServicesTest, NoPageHandlerOutlivesTheServices) {
  for (const auto* type : {"clipboard", "connectivity", "links", "share", "document_picker", "push", "tracking"}) {
    EXPECT_TRUE(page.handles(type)) << type;
  }
  services.reset();
  for (const auto* type : {"clipboard", "connectivity", "links", "share", "document_picker", "push", "tracking"}) {
    EXPECT_FALSE(page.handles(type)) << type;
  }
  // A page connecting afterwards reaches nothing that is gone.
  page.connect();
}

}  // namespace
}  // namespace host::host_services_test
