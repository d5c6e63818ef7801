#pragma once

#include <string>

#include "extension/study_state.hpp"
#include "toolkit/base/date_time.hpp"

namespace widgets {

// One timeline entry of the home-screen widgets: the state computed for the
// moment from which it is shown.
struct StudyEntry {
  tk::DateTime date;
  StudyState state;

  // One line for people reading a printout: the date with its offset and the state.
  [[nodiscard]] std::string debugDescription() const;
};

}  // namespace widgets
