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
  static constexpr double kLargeWidth = 674;

  // The screen's logical height is 814 or less.
  static bool isLittleHeight(tk::BuildContext& context);
  // The screen's logical width is 674 or more (tablets, split views).
  static bool isLargeWidth(tk::BuildContext& context);
};

}  // namespace quorvel
