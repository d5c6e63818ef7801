/*
 * Tracks live activities in memory and mirrors their data into the app-group store as entries
 * named "<ID>_<key>". The channel handler passes each method's argument map to State, where create
 * needs an earlier init, and update and end need an activity that create has listed. Arguments are
 * checked in full before anything is stored or changed. Ending an activity only marks it; its
 * entries stay until endAll, a new activity with the same id, or appWillTerminate for activities
 * flagged for removal.
 */
#include "platform/host/live_activities_host.hpp"

#include <algorithm>
#include <map>

#include "platform/host/store_errors.hpp"
#include "platform/ios/uuid.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::host {

struct LiveActivitiesHost::State {
  static constexpr std::size_t kUuidLength = 36;

  // Being noreturn, it lets the readers below use a pointer or optional right after their check.
  [[noreturn]] static void wrongArgs(const std::string& why) { throw tk::PlatformException("WRONG_ARGS", why); }

  // The reference points into the call, so it is good only as long as the call is.
  static const tk::EncodableMap& argumentsOf(const tk::MethodCall& call) {
    const auto* map = call.arguments.getIf<tk::EncodableMap>();
    if (map == nullptr) wrongArgs(call.method + " takes a map");
    return *map;
  }

  // Null when absent or null.
  static const tk::EncodableValue* optionalArgument(const tk::EncodableMap& arguments, const char* key) {
    const auto* value = arguments.find(key);
    return value == nullptr || value->isNull() ? nullptr : value;
  }

  static std::string textArgument(const tk::EncodableMap& arguments, const char* key) {
    const auto* value = optionalArgument(arguments, key);
    auto text = value == nullptr ? std::nullopt : value->asString();
    if (!text) wrongArgs(std::string(key) + " must be a text");
    return std::move(*text);
  }

  static bool flagArgument(const tk::EncodableMap& arguments, const char* key, bool fallback) {
    const auto* value = optionalArgument(arguments, key);
    // Only an absent or null flag takes the fallback; a value of another type is an error.
    if (value == nullptr) return fallback;
    const auto* flag = value->getIf<bool>();
    if (flag == nullptr) wrongArgs(std::string(key) + " must be a boolean");
    return *flag;
  }

  // The activity's id in its upper-case form.
  static std::string activityIdArgument(const tk::EncodableMap& arguments) {
    const auto text = textArgument(arguments, "activityId");
    const auto uuid = ios::Uuid::parse(text);
    if (!uuid) wrongArgs("activityId must be a UUID, not \"" + text + "\"");
    // The canonical form matters because ids are compared as plain texts and used as key prefixes:
    // the same UUID in lower case must find the same activity.
    return uuid->uuidString();
  }

  // The entries to store, by key, each in its JSON type; null values are left out.
  static std::map<std::string, nlohmann::json> dataArgument(const tk::EncodableMap& arguments) {
    const auto* value = optionalArgument(arguments, "data");
    const auto* data = value == nullptr ? nullptr : value->getIf<tk::EncodableMap>();
    // An empty map is accepted and gives an activity without entries, but absent or null data is
    // an error.
    if (data == nullptr) wrongArgs("data must be a map");
    std::map<std::string, nlohmann::json> entries;
    for (const auto& [key, item] : *data) {
      const auto name = key.asString();
      if (!name || name->empty()) wrongArgs("data keys must be texts, not " + key.debugString());
      // Leaving a null out of an update removes that key, because replaceEntries deletes stored
      // entries that are not in the new set.
      if (item.isNull()) continue;
      auto converted = item.toJson();
      if (!converted) wrongArgs("data " + *name + ": " + converted.error());
      entries.emplace(*name, nlohmann::json(*converted));
    }
    return entries;
  }

  // Whether `key` is "<ID>_<something>" with an upper-case UUID.
  static bool isActivityEntry(const std::string& key) {
    // Needs at least 38 characters: 36 for the UUID, the underscore and one more. An id followed
    // by nothing but "_" does not count.
    if (key.size() <= kUuidLength + 1 || key[kUuidLength] != '_') return false;
    const auto id = key.substr(0, kUuidLength);
    const auto uuid = ios::Uuid::parse(id);
    // Comparing with the canonical form rejects lower-case ids, so only keys in the form this host
    // writes match.
    return uuid && uuid->uuidString() == id;
  }

  template <class Matches>
  static std::vector<std::string> storedKeys(const ios::UserDefaults& defaults, const Matches& matches) {
    std::vector<std::string> keys;
    // Held in a named variable because items() only refers to the object it iterates over.
    const auto stored = defaults.dictionaryRepresentation();
    for (const auto& [key, value] : stored.items()) {
      if (matches(key)) keys.push_back(key);
    }
    return keys;
  }

  // Removes the keys in one write.
  static void removeKeys(ios::UserDefaults& defaults, const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    nlohmann::json changes = nlohmann::json::object();
    // A null value marks the key for removal in setValues.
    for (const auto& key : keys) changes[key] = nullptr;
    checkAppGroupWrite(defaults.setValues(changes));
  }

  static void removeEntries(ios::UserDefaults& defaults, const std::string& id) {
    const auto prefix = id + "_";
    removeKeys(defaults, storedKeys(defaults, [&](const std::string& key) { return key.starts_with(prefix); }));
  }

  // The activity's entries become exactly `entries`, in one write: the
  // extension never reads half an update.
  static void replaceEntries(ios::UserDefaults& defaults, const std::string& id,
                             const std::map<std::string, nlohmann::json>& entries) {
    const auto prefix = id + "_";
    nlohmann::json changes = nlohmann::json::object();
    // The old keys are marked null first and the new values laid over them. Example: with
    // "<ID>_title" and "<ID>_team" stored, an update holding only title ends with title set to its
    // new value and team still null, so team is removed.
    for (const auto& key : storedKeys(defaults, [&](const std::string& key) { return key.starts_with(prefix); })) {
      changes[key] = nullptr;
    }
    for (const auto& [key, value] : entries) changes[prefix + key] = value;
    checkAppGroupWrite(defaults.setValues(changes));
  }

  std::shared_ptr<AppGroupStore> store;
  bool initialized = false;
  std::optional<std::string> urlScheme;
  bool requireNotificationPermission = true;
  std::vector<Activity> activities;

  // The pointer goes into the vector and is void once an activity is added or erased.
  Activity* find(const std::string& id) {
    const auto it = std::find_if(activities.begin(), activities.end(), [&](const Activity& a) { return a.id == id; });
    return it == activities.end() ? nullptr : &*it;
  }

  Activity& existing(const std::string& id) {
    auto* activity = find(id);
    if (activity == nullptr) throw tk::PlatformException("ACTIVITY_NOT_FOUND", "no activity " + id);
    return *activity;
  }

  void init(const tk::EncodableMap& arguments) {
    const auto appGroup = textArgument(arguments, "appGroupId");
    const auto* scheme = optionalArgument(arguments, "urlScheme");
    if (scheme != nullptr && !scheme->asString()) wrongArgs("urlScheme must be a text or null");
    const bool permission = flagArgument(arguments, "requireNotificationPermission", true);
    // The fields are set only after this check, so a failed init leaves the earlier settings, and
    // a repeated init replaces them.
    if (appGroup != store->appGroup()) {
      throw tk::PlatformException("WRONG_APP_GROUP",
                                  "the host shares the app group " + store->appGroup() + ", not " + appGroup);
    }
    urlScheme = scheme == nullptr ? std::nullopt : scheme->asString();
    requireNotificationPermission = permission;
    initialized = true;
  }

  std::string create(const tk::EncodableMap& arguments) {
    if (!initialized) throw tk::PlatformException("NOT_INITIALIZED", "call init first");
    auto id = activityIdArgument(arguments);
    const auto entries = dataArgument(arguments);
    const bool removeWhenAppIsKilled = flagArgument(arguments, "removeWhenAppIsKilled", false);
    std::optional<tk::DateTime> staleDate;
    if (const auto* staleIn = optionalArgument(arguments, "staleIn")) {
      // Zero is allowed and makes the activity stale at once. The date is in UTC by the event
      // loop's clock, and update does not move it.
      const auto seconds = staleIn->asInt();
      if (!seconds || *seconds < 0) wrongArgs("staleIn must be a number of seconds or null");
      staleDate = tk::EventLoop::current().clock().nowUtc().add(std::chrono::seconds{*seconds});
    }
    // Only a running activity blocks its id; an ended one may be created again.
    if (const auto* running = find(id); running != nullptr && !running->ended) {
      throw tk::PlatformException("ACTIVITY_EXISTS", "activity " + id + " is running");
    }
    // Written before the list changes: if the store fails, the exception leaves the list as it
    // was, with an ended activity of this id still in it.
    replaceEntries(openAppGroupDefaults(*store), id, entries);
    // Drops the ended activity of the same id, so that each id is listed at most once, as find
    // expects.
    std::erase_if(activities, [&](const Activity& a) { return a.id == id; });
    activities.push_back(Activity{id, false, removeWhenAppIsKilled, staleDate});
    return id;
  }

  void update(const tk::EncodableMap& arguments) {
    const auto id = activityIdArgument(arguments);
    const auto entries = dataArgument(arguments);
    // An unknown or ended activity is refused before the store is touched. No check of init is
    // needed, since only create adds activities.
    if (existing(id).ended) throw tk::PlatformException("ACTIVITY_ENDED", "activity " + id + " has ended");
    replaceEntries(openAppGroupDefaults(*store), id, entries);
  }

  // Ending twice is harmless, and the entries are left for the extension to read.
  void end(const tk::EncodableMap& arguments) { existing(activityIdArgument(arguments)).ended = true; }

  void endAll() {
    auto& defaults = openAppGroupDefaults(*store);
    // Goes by the form of the keys, not by the list, so entries left by an earlier run are removed
    // too, while other keys such as the home widget's snapshot stay.
    removeKeys(defaults, storedKeys(defaults, isActivityEntry));
    // Reached only when the removal succeeded; a failing store keeps the list.
    activities.clear();
  }
};

LiveActivitiesHost::LiveActivitiesHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                                       std::shared_ptr<AppGroupStore> store)
    : _channel(kChannelName, std::move(messenger)), _state(std::make_shared<State>()) {
  _state->store = std::move(store);
  _channel.setMethodCallHandler([state = _state](tk::MethodCall call) -> tk::EncodableValue {
    if (call.method == "init") {
      state->init(State::argumentsOf(call));
    } else if (call.method == "createActivity") {
      // Answers with the upper-case id, which may differ in case from the one sent; the other
      // methods answer null.
      return state->create(State::argumentsOf(call));
    } else if (call.method == "updateActivity") {
      state->update(State::argumentsOf(call));
    } else if (call.method == "endActivity") {
      state->end(State::argumentsOf(call));
    } else if (call.method == "endAllActivities") {
      state->endAll();
    } else {
      throw tk::MissingPluginException();
    }
    return {};
  });
}

LiveActivitiesHost::~LiveActivitiesHost() { _channel.setMethodCallHandler(nullptr); }

bool LiveActivitiesHost::isInitialized() const { return _state->initialized; }

// Returns a copy, so later calls do not change what the caller holds.
std::vector<LiveActivitiesHost::Activity> LiveActivitiesHost::activities() const { return _state->activities; }

void LiveActivitiesHost::appWillTerminate() {
  // Takes the pointer as it is and copes with null, where the channel methods go through
  // openAppGroupDefaults: without a store, the flagged activities still leave the list.
  auto* defaults = _state->store->defaults();
  std::erase_if(_state->activities, [&](const Activity& activity) {
    // Activities without the flag stay listed with their entries, even when they have ended.
    if (!activity.removeWhenAppIsKilled) return false;
    // Best effort: the app is going whatever the store says.
    if (defaults != nullptr) {
      try {
        // One write per activity, so a failure for one does not keep the others from being
        // removed.
        State::removeEntries(*defaults, activity.id);
      } catch (const tk::PlatformException& e) {
        tk::Log::console("[LiveActivities] entries of {} kept: {}", activity.id, e.what());
      }
    }
    return true;
  });
}

}  // namespace platform::host
