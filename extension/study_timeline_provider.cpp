/*
 * Answers the system's requests for widget content. Each answer goes through entry, which builds a
 * state for one snapshot and one date; the timeline repeats this for future moments, so the
 * display changes without another reading of the store. The environment supplies the store, the
 * calendar, the device language and the sample.
 */
#include "extension/study_timeline_provider.hpp"

#include <utility>

namespace widgets {

StudyTimelineProvider::StudyTimelineProvider(std::shared_ptr<const WidgetsEnvironment> environment)
    : _environment{std::move(environment)} {}

StudyEntry StudyTimelineProvider::entry(const std::optional<StudySnapshot>& snapshot, const tk::DateTime& date) const {
  return StudyEntry{date,
                    StudyState::make(snapshot, date, _environment->studyCalendar(), _environment->deviceLanguage())};
}

StudyEntry StudyTimelineProvider::placeholder(const ios::TimelineProviderContext& context) const {
  return entry(_environment->sample(context.now), context.now);
}

void StudyTimelineProvider::getSnapshot(const ios::TimelineProviderContext& context,
                                        std::function<void(StudyEntry)> completion) const {
  auto snapshot = loadSnapshot(_environment->sharedDefaults());
  // Stored data wins over the sample; outside a preview a missing snapshot stays missing and gives
  // the empty status.
  if (!snapshot && context.isPreview) snapshot = _environment->sample(context.now);
  completion(entry(snapshot, context.now));
}

void StudyTimelineProvider::getTimeline(const ios::TimelineProviderContext& context,
                                        std::function<void(ios::Timeline<StudyEntry>)> completion) const {
  // One reading serves every entry.
  const auto snapshot = loadSnapshot(_environment->sharedDefaults());
  const auto& calendar = _environment->studyCalendar();
  const auto now = context.now;
  const auto tomorrow = calendar.nextMidnight(now);
  const auto dayAfter = calendar.nextMidnight(tomorrow);

  ios::Timeline<StudyEntry> timeline;
  timeline.entries.push_back(entry(snapshot, now));
  // At 10:00 this adds 18:00 today; at 18:00 or later it adds nothing, which keeps the dates
  // ascending.
  if (const auto evening = calendar.eveningOf(now); evening.isAfter(now)) {
    timeline.entries.push_back(entry(snapshot, evening));
  }
  timeline.entries.push_back(entry(snapshot, tomorrow));
  timeline.entries.push_back(entry(snapshot, calendar.eveningOf(tomorrow)));
  // This entry falls on the reload moment, so the new day is drawn correctly even if the reload
  // comes late.
  timeline.entries.push_back(entry(snapshot, dayAfter));
  timeline.policy = ios::TimelineReloadPolicy::after(dayAfter);
  completion(std::move(timeline));
}

}  // namespace widgets
