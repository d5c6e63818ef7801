#pragma once

#include <memory>

#include "platform/uikit/ui_application.hpp"

namespace vorlix::native {

// A system background task spanning one segment's finalization, so that a
// segment closed on the way to the background is still encoded and queued.
// Main thread only; ending it twice does nothing.
class ReplayBackgroundTask : public std::enable_shared_from_this<ReplayBackgroundTask> {
 public:
  explicit ReplayBackgroundTask(ios::UIApplication& application) : _application(application) {}
  ReplayBackgroundTask(const ReplayBackgroundTask&) = delete;
  ReplayBackgroundTask& operator=(const ReplayBackgroundTask&) = delete;

  // Begun at once; the system's expiry ends it.
  static std::shared_ptr<ReplayBackgroundTask> begin(ios::UIApplication& application);
  void end();
  [[nodiscard]] bool isRunning() const { return _identifier != ios::UIApplication::kInvalidBackgroundTask; }

 private:
  ios::UIApplication& _application;
  ios::UIApplication::BackgroundTaskIdentifier _identifier = ios::UIApplication::kInvalidBackgroundTask;
};

}  // namespace vorlix::native
