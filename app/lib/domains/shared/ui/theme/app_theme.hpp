#pragma once

#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

// The app's two themes: brightness, the colour tokens as an extension, the
// default text style and the 674 px bound of modal bottom sheets.
class AppTheme {
 public:
  AppTheme() = delete;

  static tk::ThemeData light();
  static tk::ThemeData dark();
};

}  // namespace quorvel
