#pragma once

#include "toolkit/base/brightness.hpp"
#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// What the screen is like: its logical size, the system insets (safe areas,
// keyboard), the user's text scale, brightness and reduce-motion settings.
struct MediaQueryData {
  Size size{390, 844};
  double devicePixelRatio = 3;
  EdgeInsets padding;      // safe-area insets not covered by the keyboard
  EdgeInsets viewPadding;  // safe-area insets as the system reports them
  EdgeInsets viewInsets;   // parts covered by system UI, the keyboard at the bottom
  double textScaleFactor = 1;
  Brightness platformBrightness = Brightness::light;
  bool disableAnimations = false;
  bool alwaysUse24HourFormat = true;

  // The insets of a device: safe areas given as view padding and padding.
  MediaQueryData withSafeArea(EdgeInsets insets) const {
    auto out = *this;
    out.viewPadding = insets;
    out.padding = EdgeInsets{insets.left, insets.top, insets.right, std::max(0.0, insets.bottom - viewInsets.bottom)};
    return out;
  }
  MediaQueryData withKeyboardInset(double bottom) const {
    auto out = *this;
    out.viewInsets.bottom = bottom;
    out.padding.bottom = std::max(0.0, viewPadding.bottom - bottom);
    return out;
  }
  // Scaled font size, as text draws it.
  double scale(double fontSize) const { return fontSize * textScaleFactor; }

  friend bool operator==(const MediaQueryData&, const MediaQueryData&) = default;
};

class MediaQuery final : public InheritedWidget {
 public:
  MediaQuery(MediaQueryData data, WidgetPtr child) : InheritedWidget(std::move(child)), _data(data) {}

  const MediaQueryData& data() const noexcept { return _data; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return !(_data == static_cast<const MediaQuery&>(old)._data);
  }

  // The whole data; the reader rebuilds on any change.
  static const MediaQueryData& of(BuildContext& context);
  static const MediaQueryData* maybeOf(BuildContext& context);
  // One part; the reader rebuilds only when that part changes.
  static Size sizeOf(BuildContext& context);
  static EdgeInsets paddingOf(BuildContext& context);
  static EdgeInsets viewPaddingOf(BuildContext& context);
  static EdgeInsets viewInsetsOf(BuildContext& context);
  static double textScaleFactorOf(BuildContext& context);
  static Brightness platformBrightnessOf(BuildContext& context);
  static bool disableAnimationsOf(BuildContext& context);

  // `child` without the given safe-area paddings, as content inside a safe area sees it.
  static WidgetPtr removePadding(BuildContext& context, WidgetPtr child, bool left, bool top, bool right,
                                 bool bottom);
  static WidgetPtr removeViewInsets(BuildContext& context, WidgetPtr child, bool bottom = true);

 private:
  MediaQueryData _data;
};

}  // namespace tk
