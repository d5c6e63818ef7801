#pragma once

namespace tk {
class BuildContext;
}

namespace quorvel {

// Screen-size tests that pick compact layouts.
class ResponsiveUtil {
 public:
  ResponsiveUtil() = delete;

  static constexpr double kLittleHeight = 814;

  // The screen's logical height is 814 or less.
  static bool isLittleHeight(tk::BuildContext& context);
};

}  // namespace quorvel
