#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/app_group_store.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The host's end of "live_activities" (see ChannelLiveActivities for the
// messages). An activity's data lies in the app-group store, one entry per
// key under "<ID>_<key>" (the id as an upper-case UUID) in the value's JSON
// type, where the widgets extension reads it; a null value leaves the key out.
//
// - "init" must name the store's app group ("WRONG_APP_GROUP" otherwise);
//   only "createActivity" needs it first ("NOT_INITIALIZED").
// - "createActivity" and "updateActivity" replace every entry of the activity
//   with the data; "updateActivity" and "endActivity" answer
//   "ACTIVITY_NOT_FOUND" for an activity not started in this run, and
//   "updateActivity" "ACTIVITY_ENDED" for an ended one, whose last content
//   stays shown; ending it again changes nothing.
// - "endAllActivities" ends every activity and removes the entries of every
//   activity found in the store, those of earlier runs too.
// Malformed arguments answer "WRONG_ARGS" and write nothing; the store's
// failures answer as HomeWidgetHost's do. Stale dates are read from the loop's
// clock. Serves the channel while it lives.
class LiveActivitiesHost {
 public:
  static constexpr const char* kChannelName = "live_activities";

  struct Activity {
    // The upper-case UUID.
    std::string id;
    bool ended = false;
    bool removeWhenAppIsKilled = false;
    std::optional<tk::DateTime> staleDate;

    friend bool operator==(const Activity&, const Activity&) = default;
  };

  LiveActivitiesHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::shared_ptr<AppGroupStore> store);
  ~LiveActivitiesHost();
  LiveActivitiesHost(const LiveActivitiesHost&) = delete;
  LiveActivitiesHost& operator=(const LiveActivitiesHost&) = delete;

  [[nodiscard]] bool isInitialized() const;
  // The activities of this run not ended all at once, in start order.
  [[nodiscard]] std::vector<Activity> activities() const;

  // The app is being terminated: the activities created to go with it are
  // removed with their entries.
  void appWillTerminate();

 private:
  struct State;

  tk::MethodChannel _channel;
  std::shared_ptr<State> _state;
};

}  // namespace platform::host
