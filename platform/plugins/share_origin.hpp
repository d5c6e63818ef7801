#pragma once

namespace platform::plugins {

// Where the share sheet is anchored on screen (tablets show it as a popover
// pointing there), in logical pixels of the view.
struct ShareOrigin {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const ShareOrigin&, const ShareOrigin&) = default;
};

}  // namespace platform::plugins
