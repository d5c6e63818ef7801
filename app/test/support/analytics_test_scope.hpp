#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "packages/vorlix_core/recording_vorlix_core_platform.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "platform/analytics/recording_product_analytics.hpp"
#include "platform/crash/local_crash_reporter.hpp"

namespace quorvel::testing {

// Points the process-wide AnalyticsManager and the SDK core at recording
// fakes for the life of a test, then puts back what was there.
class AnalyticsTestScope {
 public:
  AnalyticsTestScope() : _previous(AnalyticsManager::instance().services()) {
    AnalyticsManager::instance().setServices({analytics, crash});
  }
  ~AnalyticsTestScope() { AnalyticsManager::instance().setServices(_previous); }
  AnalyticsTestScope(const AnalyticsTestScope&) = delete;
  AnalyticsTestScope& operator=(const AnalyticsTestScope&) = delete;

  // The non-fatal errors reported so far.
  [[nodiscard]] std::vector<std::string> errors() const { return crash->errors(); }

  std::shared_ptr<platform::RecordingProductAnalytics> analytics =
      std::make_shared<platform::RecordingProductAnalytics>();
  std::shared_ptr<vorlix::RecordingVorlixCorePlatform> vorlix =
      std::make_shared<vorlix::RecordingVorlixCorePlatform>();
  std::shared_ptr<platform::LocalCrashReporter> crash = std::make_shared<platform::LocalCrashReporter>();

 private:
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> _sdk{vorlix};
  AnalyticsManager::Services _previous;
};

}  // namespace quorvel::testing
