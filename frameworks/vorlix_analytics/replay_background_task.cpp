/*
 * Pairs the begin and end calls of one system background task, whether its holder or the system's
 * expiry ends it.
 */
#include "frameworks/vorlix_analytics/replay_background_task.hpp"

namespace vorlix::native {

std::shared_ptr<ReplayBackgroundTask> ReplayBackgroundTask::begin(ios::UIApplication& application) {
  auto task = std::make_shared<ReplayBackgroundTask>(application);
  // Held weakly, so that the expiry handler does not keep the task object alive.
  std::weak_ptr<ReplayBackgroundTask> weak = task;
  task->_identifier = application.beginBackgroundTask([weak] {
    if (auto held = weak.lock()) held->end();
  });
  return task;
}

void ReplayBackgroundTask::end() {
  if (!isRunning()) return;
  _application.endBackgroundTask(_identifier);
  // Clearing the identifier makes a later end() return early.
  _identifier = ios::UIApplication::kInvalidBackgroundTask;
}

}  // namespace vorlix::native
