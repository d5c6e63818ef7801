/*
 * Drives the app-side wrappers for haptics, clipboard, system chrome, keyboard and platform views
 * against a recording host or view registry at the other end of a bridge. The receiving side keeps
 * what it got, so tests can check both the arguments sent and the state they lead to. The loop
 * must run before a result or record is read: settle does so for one future, and runUntilIdle
 * follows calls whose futures are ignored or expected to fail. Clipboard and haptics log a failure
 * and give a neutral result, whereas a bare method channel and the platform-view service pass it
 * on as an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/channels/haptic_feedback_channel.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/channel_platform_messenger.hpp"
#include "toolkit/channels/platform_view_registry.hpp"
#include "toolkit/channels/platform_views_service.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/channels/system_channels.hpp"
#include "toolkit/channels/system_chrome.hpp"
#include "toolkit/channels/system_keyboard.hpp"
#include "toolkit/testing/future_results.hpp"

namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;
using ::testing::ElementsAre;

struct SystemChannelsTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  // Must come after bridge, whose host end it takes when constructed.
  tk::RecordingSystemHost host{bridge.host()};

  template <class T>
  T settle(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
};

TEST_F(SystemChannelsTest, HapticsAreRecordedWithTheirTypeNames) {
  tk::HapticFeedbackChannel haptics(bridge.app());
  // The futures are ignored because the test reads the host's record; one run of the loop delivers
  // the three calls in order.
  haptics.lightImpact().ignore();
  haptics.selectionClick().ignore();
  haptics.vibrate().ignore();
  loop.runUntilIdle();
  // vibrate sends no type, so the third record is null.
  EXPECT_THAT(host.haptics(), ElementsAre(EncodableValue("HapticFeedbackType.lightImpact"),
                                          EncodableValue("HapticFeedbackType.selectionClick"), EncodableValue()));
  ASSERT_FALSE(host.calls().empty());
  EXPECT_EQ(host.calls()[0].channel, tk::SystemChannels::platform);
}

TEST_F(SystemChannelsTest, ClipboardKeepsTheTextTheAppSets) {
  tk::Clipboard clipboard(bridge.app());
  // An empty clipboard reads as no value, not as an empty string.
  EXPECT_EQ(settle(clipboard.getData()), std::nullopt);
  EXPECT_FALSE(settle(clipboard.hasStrings()));
  settle(clipboard.setData("copied"));
  EXPECT_EQ(host.clipboardText(), "copied");
  EXPECT_EQ(settle(clipboard.getData()), "copied");
  EXPECT_TRUE(settle(clipboard.hasStrings()));
  EXPECT_THAT(host.argumentsOf("Clipboard.setData"), ElementsAre(EncodableValue(EncodableMap{{"text", "copied"}})));
}

TEST_F(SystemChannelsTest, OrientationsOverlayStyleAndKeyboard) {
  tk::SystemChrome chrome(bridge.app());
  tk::SystemKeyboard keyboard(bridge.app());
  settle(chrome.setPreferredOrientations({tk::DeviceOrientation::portraitUp, tk::DeviceOrientation::portraitDown}));
  EXPECT_THAT(host.preferredOrientations(), ElementsAre("DeviceOrientation.portraitUp", "DeviceOrientation.portraitDown"));

  // Colour 0 is a present value and must arrive as 0, while the unset icon brightness arrives as
  // null, still under its name.
  settle(chrome.setSystemUiOverlayStyle({.statusBarColor = 0x00000000, .statusBarBrightness = tk::Brightness::light}));
  const auto style = host.systemUiOverlayStyle().get<EncodableMap>();
  EXPECT_EQ(style.at("statusBarColor"), EncodableValue(0));
  EXPECT_EQ(style.at("statusBarBrightness"), EncodableValue("Brightness.light"));
  EXPECT_TRUE(style.at("statusBarIconBrightness").isNull());

  settle(chrome.setSystemUiOverlayStyle(tk::SystemUiOverlayStyle::light()));
  // An opaque colour needs more than 32 signed bits.
  EXPECT_TRUE(host.systemUiOverlayStyle().get<EncodableMap>().at("systemNavigationBarColor").is<std::int64_t>());

  settle(keyboard.show());
  EXPECT_TRUE(host.isKeyboardVisible());
  settle(keyboard.hide());
  EXPECT_FALSE(host.isKeyboardVisible());
}

TEST_F(SystemChannelsTest, UnknownSystemMethodIsNotImplementedAndWrappersStayNeutral) {
  tk::MethodChannel platform(std::string(tk::SystemChannels::platform), bridge.app());
  // The host records this call even though it does not implement it, so the call shows in calls()
  // as well as in the exception.
  auto unknown = platform.invokeMethod("SystemSound.play", "SystemSoundType.click");
  loop.runUntilIdle();
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);
  EXPECT_EQ(host.calls().back().call.method, "SystemSound.play");

  // No host at all: the wrappers log and give neutral results.
  tk::MessengerBridge unserved;
  // Captures the log lines, the one place where failures swallowed by the wrappers can be seen.
  tk::Log::ScopedCapture log;
  EXPECT_EQ(settle(tk::Clipboard(unserved.app()).getData()), std::nullopt);
  settle(tk::HapticFeedbackChannel(unserved.app()).heavyImpact());
  ASSERT_EQ(log.lines().size(), 2U);
  EXPECT_THAT(log.lines()[0], ::testing::StartsWith("[Clipboard] Clipboard.getData failed: "));
  // heavyImpact fails under the name HapticFeedback.vibrate because that is the host method it
  // calls; the kind of impact is an argument.
  EXPECT_THAT(log.lines()[1], ::testing::StartsWith("[HapticFeedback] HapticFeedback.vibrate failed: "));
}

TEST_F(SystemChannelsTest, PlatformViewsAreRecordedWithTheirDecodedCreationParams) {
  tk::PlatformViewRegistry registry(bridge.host());
  std::vector<std::string> made;
  // The first registration wins: the repeated one returns false, and both creations below still
  // reach this callback.
  ASSERT_TRUE(registry.registerViewFactory("video_player", [&](const auto& view) { made.push_back(view.viewType); }));
  EXPECT_FALSE(registry.registerViewFactory("video_player"));

  tk::PlatformViewsService views(bridge.app());
  const EncodableValue params = EncodableMap{{"url", "https://example.invalid/v.mp4"}, {"loop", true}};
  const auto first = settle(views.create("video_player", params));
  // Created without params: the registry must hold null for it, not the first view's map.
  const auto second = settle(views.create("video_player"));
  EXPECT_NE(first, second);
  EXPECT_THAT(made, ElementsAre("video_player", "video_player"));
  ASSERT_EQ(registry.views().size(), 2U);
  EXPECT_EQ(registry.views()[0].creationParams, params);
  EXPECT_TRUE(registry.views()[1].creationParams.isNull());

  // No factory was registered for this type, so creation fails with a PlatformException that names
  // it.
  auto unknown = views.create("map_view");
  loop.runUntilIdle();
  try {
    unknown.get();
    ADD_FAILURE() << "an unregistered type must fail";
  } catch (const tk::PlatformException& e) {
    EXPECT_THAT(e.message().value_or(""), ::testing::HasSubstr("unregistered type: map_view"));
  }

  // A disposed view can still be looked up, with its flag set; disposing it again is an error.
  settle(views.dispose(first));
  EXPECT_TRUE(registry.view(first)->disposed);
  auto twice = views.dispose(first);
  loop.runUntilIdle();
  EXPECT_THROW(twice.get(), tk::PlatformException);
}

}  // namespace

TEST_F(SystemChannelsTest, ToolkitPlatformCallsReachTheHostThroughTheCodec) {
  tk::ChannelPlatformMessenger messenger(bridge.app());
  // send leaves no future to await, so the outcome shows in the host's record. The short name
  // "mediumImpact" must arrive as "HapticFeedbackType.mediumImpact".
  messenger.send({"tk/system", "HapticFeedback.vibrate", "mediumImpact"});
  // "vibrate" stands for the plain buzz and becomes a null argument, as with the wrapper's
  // vibrate().
  messenger.send({"tk/system", "HapticFeedback.vibrate", "vibrate"});
  messenger.send({"tk/system", "TextInput.show", nullptr});
  loop.runUntilIdle();
  EXPECT_THAT(host.haptics(), ElementsAre(EncodableValue("HapticFeedbackType.mediumImpact"), EncodableValue()));
  EXPECT_TRUE(host.isKeyboardVisible());
  messenger.send({"tk/system", "TextInput.hide", nullptr});
  loop.runUntilIdle();
  EXPECT_FALSE(host.isKeyboardVisible());
}
