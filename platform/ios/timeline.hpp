#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/ios/widget_family.hpp"
#include "toolkit/base/date_time.hpp"

namespace ios {

// When the system asks the provider for its next timeline.
class TimelineReloadPolicy {
 public:
  enum class Kind { atEnd, after, never };

  static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy{Kind::atEnd, std::nullopt}; }
  static TimelineReloadPolicy after(tk::DateTime date) { return TimelineReloadPolicy{Kind::after, date}; }
  static TimelineReloadPolicy never() { return TimelineReloadPolicy{Kind::never, std::nullopt}; }

  [[nodiscard]] Kind kind() const { return _kind; }
  // Set for `after` only.
  [[nodiscard]] const std::optional<tk::DateTime>& date() const { return _date; }

  friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;

 private:
  TimelineReloadPolicy(Kind kind, std::optional<tk::DateTime> date) : _kind{kind}, _date{date} {}

  Kind _kind;
  std::optional<tk::DateTime> _date;
};

template <typename Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// What the system tells a provider about a request. `now` is the moment of
// the request: the system clock's reading on a device, given explicitly here
// so that providers never read a clock themselves.
struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  // The widget gallery asks with isPreview set.
  bool isPreview = false;
  tk::DateTime now = tk::DateTime::utc(1970);
};

// Serves one or more widgets. The system may call it on any thread; each
// completion must be called exactly once. `Entry` has a `date` member
// (tk::DateTime): the moment from which the entry is shown.
template <typename Entry>
class TimelineProvider {
 public:
  using EntryType = Entry;

  virtual ~TimelineProvider() = default;

  [[nodiscard]] virtual Entry placeholder(const TimelineProviderContext& context) const = 0;
  virtual void getSnapshot(const TimelineProviderContext& context, std::function<void(Entry)> completion) const = 0;
  virtual void getTimeline(const TimelineProviderContext& context,
                           std::function<void(Timeline<Entry>)> completion) const = 0;

 protected:
  TimelineProvider() = default;
  TimelineProvider(const TimelineProvider&) = default;
  TimelineProvider& operator=(const TimelineProvider&) = default;
};

}  // namespace ios
