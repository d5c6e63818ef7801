/*
 * Assembles the extension's bundle, giving both home-screen widgets one timeline provider built on
 * the shared environment, while the live activity takes the environment itself because it reads
 * the store when it renders.
 */
#include "extension/quorvel_widgets_bundle.hpp"

#include "extension/quorvel_widgets_live_activity.hpp"
#include "extension/study_streak_widget.hpp"
#include "extension/study_time_widget.hpp"
#include "extension/study_timeline_provider.hpp"

namespace widgets {

ios::WidgetBundle QuorvelWidgetsBundle::body(std::shared_ptr<const WidgetsEnvironment> environment) {
  const auto provider = std::make_shared<const StudyTimelineProvider>(environment);
  ios::WidgetBundle bundle;
  bundle.widgets.emplace_back(StudyStreakWidget::configuration(provider, *environment));
  bundle.widgets.emplace_back(StudyTimeWidget::configuration(provider, *environment));
  bundle.widgets.emplace_back(QuorvelWidgetsLiveActivity::configuration(environment));
  return bundle;
}

}  // namespace widgets
