/*
 * Turns calls on the app's channel into calls of the notification framework, and application
 * callbacks into tasks on the main loop. handle() picks a helper by method name; the helper reads
 * its arguments, awaits the framework and answers with a channel value. A failed await becomes a
 * PlatformException with the method's own code, except in initialize and start, which log it and
 * answer anyway. Channel and callbacks share one instance, and shared() sets its main loop, so
 * registration has to run on the thread whose loop should get the callbacks.
 */
#include "plugins/vorlix_notifications/vorlix_notifications_plugin.hpp"

#include <future>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "frameworks/vorlix_notifications/vorlix_notifications.hpp"
#include "plugins/vorlix_notifications/notifications_channel_maps.hpp"
#include "platform/uikit/ui_device.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/channels/plugin_registrar.hpp"

namespace vorlix::native {

namespace vorlix_notifications_plugin_detail {

using tk::EncodableMap;
using tk::EncodableValue;
using Properties = std::map<std::string, std::string>;

// Returned by reference so that shared() can fill the slot and resetForTests() can empty it. The
// slot itself has no lock.
std::shared_ptr<VorlixNotificationsPlugin>& sharedSlot() {
  static std::shared_ptr<VorlixNotificationsPlugin> instance;
  return instance;
}

// Null stands for both a call without an argument map and a missing key, so the readers below need
// only one check.
const EncodableValue* argument(const EncodableMap* arguments, const char* key) {
  return arguments == nullptr ? nullptr : arguments->find(key);
}

std::optional<std::string> text(const EncodableMap* arguments, const char* key) {
  const auto* value = argument(arguments, key);
  return value == nullptr ? std::nullopt : value->asString();
}

// A switch that is not a Boolean (or is missing) counts as on.
bool flag(const EncodableMap* arguments, const char* key) {
  const auto* value = argument(arguments, key);
  const auto* on = value == nullptr ? nullptr : value->getIf<bool>();
  // A start call without arguments therefore turns both of its switches on.
  return on == nullptr || *on;
}

std::optional<int> integer(const EncodableMap* arguments, const char* key) {
  const auto* value = argument(arguments, key);
  const auto number = value == nullptr ? std::nullopt : value->asInt();
  // A number outside int counts as absent instead of being cut down: with a 32-bit int, 2147483647
  // passes and 2147483648 gives nullopt.
  if (!number || !std::in_range<int>(*number)) return std::nullopt;
  return static_cast<int>(*number);
}

// Texts to texts only; anything else in it makes the whole map absent.
std::optional<Properties> textMap(const EncodableMap* arguments, const char* key) {
  const auto* value = argument(arguments, key);
  const auto* map = value == nullptr ? nullptr : value->getIf<EncodableMap>();
  if (map == nullptr) return std::nullopt;
  Properties out;
  // An empty map skips the loop and comes back as an empty Properties, which is not the same as
  // nullopt.
  for (const auto& [name, entry] : *map) {
    auto nameText = name.asString();
    auto entryText = entry.asString();
    if (!nameText || !entryText) return std::nullopt;
    out.insert_or_assign(std::move(*nameText), std::move(*entryText));
  }
  return out;
}

tk::PlatformException badArgs(const char* message) { return tk::PlatformException("bad_args", std::string(message)); }

// The framework's error as the channel's: the method's code, the error's text.
tk::PlatformException channelError(const char* code, std::exception_ptr error) {
  // An exception_ptr can't be read directly; rethrowing it here gives access to the exception's
  // text.
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return tk::PlatformException(code, std::string(e.what()));
  } catch (...) {
    // Something thrown that is not a std::exception has no text to pass on, so the app gets the
    // code alone.
    return tk::PlatformException(code);
  }
}

tk::Future<EncodableValue> initialize() {
  VorlixInitResult result = VorlixInitResult::unknown();
  try {
    result = co_await VorlixNotifications::initialize();
  } catch (...) {
    // The app reads a failed start-up as "unknown": this call never fails.
    tk::Log::console("[VorlixNotifications] initialize failed: {}", tk::describeException(std::current_exception()));
  }
  // After a failure, result still holds the unknown() it started with, because the assignment
  // never took place.
  co_return NotificationsChannelMaps::initResult(result);
}

tk::Future<EncodableValue> trackEvent(EncodableValue arguments) {
  // map points into arguments, which is taken by value so that it lives in the coroutine's frame
  // and stays valid across the co_await.
  const auto* map = arguments.getIf<EncodableMap>();
  const auto eventText = text(map, "event");
  // A missing event text and a text that automationEventFrom() doesn't know end the same way, as
  // bad_args, before the framework is called.
  const auto event = eventText ? automationEventFrom(*eventText) : std::nullopt;
  if (!event) throw badArgs("event manquant");
  std::exception_ptr failure;
  try {
    // eventName and properties are optional: when they are missing or unusable, the framework gets
    // nullopt and the call goes on.
    co_await VorlixNotifications::trackEvent(*event, text(map, "eventName"), textMap(map, "properties"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw channelError("track_event_failed", failure);
  co_return EncodableValue();
}

tk::Future<EncodableValue> track(EncodableValue arguments) {
  const auto* map = arguments.getIf<EncodableMap>();
  const auto deliveryId = text(map, "deliveryId");
  const auto eventText = text(map, "event");
  const auto event = eventText ? trackEventFrom(*eventText) : std::nullopt;
  // Both values are required, and one error covers either of them. buttonIndex is not checked
  // here: if it is missing or out of range, it is passed on as nullopt.
  if (!deliveryId || !event) throw badArgs("deliveryId/event manquant");
  std::exception_ptr failure;
  try {
    co_await VorlixNotifications::track(*deliveryId, *event, integer(map, "buttonIndex"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw channelError("track_failed", failure);
  co_return EncodableValue();
}

// Serves both fetchPendingMessages and syncOnAppOpen, which differ only in the error code the app
// sees.
tk::Future<EncodableValue> fetch(const char* errorCode) {
  std::vector<InAppMessage> messages;
  std::exception_ptr failure;
  try {
    messages = co_await VorlixNotifications::fetchPendingMessages();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw channelError(errorCode, failure);
  co_return NotificationsChannelMaps::messages(messages);
}

// Answers with an empty value even when the framework fails, so the app can't tell a failed start
// from the reply; only the log shows it.
tk::Future<EncodableValue> start(EncodableValue arguments) {
  const auto* map = arguments.getIf<EncodableMap>();
  try {
    co_await VorlixNotifications::start(flag(map, "requestPushPermission"), flag(map, "installsNotificationDelegate"));
  } catch (...) {
    tk::Log::console("[VorlixNotifications] start failed: {}", tk::describeException(std::current_exception()));
  }
  co_return EncodableValue();
}

tk::Future<EncodableValue> present() {
  std::exception_ptr failure;
  try {
    co_await VorlixNotifications::presentPendingMessages();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw channelError("present_failed", failure);
  co_return EncodableValue();
}

// Keeps the framework's exceptions in: didFinishLaunching() fulfils a promise right after this
// call, and an exception passing through would leave the launching thread waiting forever.
void ensureDelegate() {
  try {
    VorlixNotifications::ensurePushNotificationDelegate();
  } catch (...) {
    tk::Log::console("[VorlixNotifications] the notification delegate was not put in place: {}",
                     tk::describeException(std::current_exception()));
  }
}

}  // namespace vorlix_notifications_plugin_detail

namespace vnpd = vorlix_notifications_plugin_detail;

void VorlixNotificationsPlugin::registerWith(tk::PluginRegistrar& registrar) {
  // Comes first because it needs a loop on the calling thread: without one, EventLoop::current()
  // throws and nothing has been registered yet.
  auto instance = shared();
  registrar.addMethodCallDelegate(instance, tk::MethodChannel(kChannelName, registrar.messenger()));
  registrar.addApplicationDelegate(instance);
}

std::shared_ptr<VorlixNotificationsPlugin> VorlixNotificationsPlugin::shared() {
  auto& instance = vnpd::sharedSlot();
  if (!instance) {
    instance = std::make_shared<VorlixNotificationsPlugin>(tk::EventLoop::current());
  } else {
    // A later registration moves the existing instance to its own loop, and callbacks from then on
    // are posted there. The pointer is atomic since callbacks may read it on other threads.
    instance->_mainLoop = &tk::EventLoop::current();
  }
  return instance;
}

// Only empties the slot: whoever still holds the old instance keeps it alive, and the next
// shared() makes a new one.
void VorlixNotificationsPlugin::resetForTests() { vnpd::sharedSlot().reset(); }

// The loop is not owned, so it has to outlive the callbacks that post to it.
VorlixNotificationsPlugin::VorlixNotificationsPlugin(tk::EventLoop& mainLoop) : _mainLoop(&mainLoop) {}

// This is not a coroutine, so what is thrown in its own body, such as the exception for an unknown
// method, leaves the call at once instead of arriving through the future.
tk::Future<tk::EncodableValue> VorlixNotificationsPlugin::handle(tk::MethodCall call) {
  const auto& method = call.method;
  if (method == "getPlatformVersion") {
    return tk::Future<tk::EncodableValue>::value("iOS " + ios::UIDevice::current().systemVersion());
  }
  if (method == "initialize") return vnpd::initialize();
  if (method == "trackEvent") return vnpd::trackEvent(std::move(call.arguments));
  if (method == "fetchPendingMessages") return vnpd::fetch("fetch_failed");
  if (method == "track") return vnpd::track(std::move(call.arguments));
  if (method == "syncOnAppOpen") return vnpd::fetch("sync_failed");
  if (method == "start") return vnpd::start(std::move(call.arguments));
  if (method == "stop") {
    VorlixNotifications::stop();
    return tk::Future<tk::EncodableValue>::value({});
  }
  if (method == "presentPendingMessages") return vnpd::present();
  throw tk::MissingPluginException();
}

bool VorlixNotificationsPlugin::didFinishLaunching(const LaunchOptions& /*options*/) {
  auto& loop = mainLoop();
  // Uses currentOrNull() because the launching thread may have no loop, where current() would
  // throw. When already on the main loop, it has to call directly: waiting there for a task of the
  // same loop would never end.
  if (tk::EventLoop::currentOrNull() == &loop) {
    vnpd::ensureDelegate();
  } else {
    // Off the main loop: the delegate must be in place before the launch goes on.
    std::promise<void> done;
    auto placed = done.get_future();
    // done is captured by reference, as this frame stays in place until the task has fulfilled it.
    // The main loop has to keep running tasks meanwhile.
    loop.postFromAnyThread([&done] {
      vnpd::ensureDelegate();
      done.set_value();
    });
    placed.wait();
  }
  // Once more after the launch, over whatever the app put in place meanwhile.
  loop.postFromAnyThread([] { vnpd::ensureDelegate(); });
  return false;
}

void VorlixNotificationsPlugin::didBecomeActive() {
  // Posted even when already on the main loop, so it runs after the tasks queued there before it.
  mainLoop().postFromAnyThread([] { vnpd::ensureDelegate(); });
}

void VorlixNotificationsPlugin::didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken) {
  // The token is copied because the task runs after this callback has returned, when the caller's
  // bytes may be gone. The lambda is mutable so that the copy can be moved on.
  mainLoop().postFromAnyThread([token = deviceToken]() mutable {
    tk::spawn(VorlixNotifications::didRegisterForRemoteNotifications(std::move(token)));
  });
}

void VorlixNotificationsPlugin::didFailToRegisterForRemoteNotifications(std::exception_ptr /*error*/) {
  // The framework learns only that registration failed; the error itself is dropped.
  mainLoop().postFromAnyThread([] { VorlixNotifications::didFailToRegisterForRemoteNotifications(); });
}

}  // namespace vorlix::native
