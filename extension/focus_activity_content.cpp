/*
 * Turns one live activity's items in a key-value store into a plain value that the views can draw.
 * The activity's id and an item name form each key, so several activities can share one store
 * without mixing. The kind check and the read are separate: read does not look at the kind, so a
 * caller tests isFocusActivity first. Nothing is cached here, and a later call asks the store
 * again.
 */
#include "extension/focus_activity_content.hpp"

#include <cmath>

#include "platform/ios/user_defaults.hpp"

namespace widgets {

namespace {

// DateTime holds the years -30000 to 30000; stay inside that from 1970.
constexpr double kLimitMilliseconds = 8.0e14;  // about 25,000 years

tk::DateTime dateFromMilliseconds(double milliseconds) {
  // NaN compares false with the limit, so it needs the finiteness test to keep it from llround.
  // The limit also keeps the product in range: 8.0e14 ms becomes 8.0e17 microseconds, below the
  // 64-bit maximum of about 9.2e18.
  if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > kLimitMilliseconds) return tk::DateTime::utc(1970);
  return tk::DateTime::fromMicrosecondsSinceEpoch(std::llround(milliseconds * 1000.0), true);
}

}  // namespace

std::string entryKey(const LiveActivitiesAppAttributes& attributes, std::string_view name) {
  return attributes.id.uuidString() + "_" + std::string{name};
}

std::string storedText(const ios::UserDefaults* store, const LiveActivitiesAppAttributes& attributes,
                       std::string_view name) {
  if (store == nullptr) return {};
  return store->string(entryKey(attributes, name)).value_or(std::string{});
}

bool isFocusActivity(const ios::UserDefaults* store, const LiveActivitiesAppAttributes& attributes) {
  return storedText(store, attributes, "kind") == "focus";
}

FocusActivityContent FocusActivityContent::read(const ios::UserDefaults* store,
                                                const LiveActivitiesAppAttributes& attributes) {
  FocusActivityContent content;
  // storedText copes with a null store, but the boolean, number and date reads below dereference
  // it.
  if (store == nullptr) return content;
  const auto key = [&](std::string_view name) { return entryKey(attributes, name); };
  content.mode = storedText(store, attributes, "mode");
  content.tag = storedText(store, attributes, "tag");
  content.subtitle = storedText(store, attributes, "subtitle");
  content.isCountUp = store->boolean(key("isCountUp"));
  content.ended = store->boolean(key("ended"));
  content.endDate = dateFromMilliseconds(store->doubleValue(key("endDate")));
  content.startDate = dateFromMilliseconds(store->doubleValue(key("startDate")));
  content.sessionIndex = store->integer(key("sessionIndex"));
  content.sessionTotal = store->integer(key("sessionTotal"));
  return content;
}

}  // namespace widgets
