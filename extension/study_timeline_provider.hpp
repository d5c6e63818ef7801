#pragma once

#include <functional>
#include <memory>

#include "extension/study_entry.hpp"
#include "extension/widgets_environment.hpp"
#include "platform/ios/timeline.hpp"

namespace widgets {

// The provider of both home-screen widgets. A timeline covers the rest of
// today and tomorrow, with an entry wherever the clock alone changes what is
// shown (midnight, 18:00), and asks again at the start of the day after
// tomorrow. Every request reads the store anew.
class StudyTimelineProvider final : public ios::TimelineProvider<StudyEntry> {
 public:
  explicit StudyTimelineProvider(std::shared_ptr<const WidgetsEnvironment> environment);

  [[nodiscard]] StudyEntry placeholder(const ios::TimelineProviderContext& context) const override;
  void getSnapshot(const ios::TimelineProviderContext& context,
                   std::function<void(StudyEntry)> completion) const override;
  void getTimeline(const ios::TimelineProviderContext& context,
                   std::function<void(ios::Timeline<StudyEntry>)> completion) const override;

 private:
  [[nodiscard]] StudyEntry entry(const std::optional<StudySnapshot>& snapshot, const tk::DateTime& date) const;

  std::shared_ptr<const WidgetsEnvironment> _environment;
};

}  // namespace widgets
