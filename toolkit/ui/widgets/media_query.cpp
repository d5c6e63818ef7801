/*
 * Gives widgets the nearest MediaQuery's data, whole or one part at a time, and rewraps subtrees
 * with some insets removed. `of` and `maybeOf` depend on all the data, whereas the getters for
 * single parts go through `part`, which narrows the dependency to one value. Without a MediaQuery
 * above, `maybeOf` gives null and the other readers use default data.
 */
#include "toolkit/ui/widgets/media_query.hpp"

#include <stdexcept>

namespace tk {

namespace {
const MediaQueryData kFallback{};

// Looks the value up without depending on it, then registers a dependency whose test compares that
// value with the new one. A reader of the text scale is thus left alone when just the insets
// change.
template <class T, class Get>
T part(BuildContext& context, Get get) {
  const auto* mq = context.getInheritedWidgetOfExactType<MediaQuery>();
  if (mq == nullptr) return get(kFallback);
  T seen = get(mq->data());
  context.dependOnInheritedWidgetOfExactType<MediaQuery>(
      [get, seen](const MediaQuery& now) { return !(get(now.data()) == seen); });
  return seen;
}
}  // namespace

const MediaQueryData& MediaQuery::of(BuildContext& context) {
  const auto* mq = context.dependOnInheritedWidgetOfExactType<MediaQuery>();
  return mq != nullptr ? mq->data() : kFallback;
}

const MediaQueryData* MediaQuery::maybeOf(BuildContext& context) {
  const auto* mq = context.dependOnInheritedWidgetOfExactType<MediaQuery>();
  return mq != nullptr ? &mq->data() : nullptr;
}

Size MediaQuery::sizeOf(BuildContext& c) {
  return part<Size>(c, [](const MediaQueryData& d) { return d.size; });
}
EdgeInsets MediaQuery::paddingOf(BuildContext& c) {
  return part<EdgeInsets>(c, [](const MediaQueryData& d) { return d.padding; });
}
EdgeInsets MediaQuery::viewPaddingOf(BuildContext& c) {
  return part<EdgeInsets>(c, [](const MediaQueryData& d) { return d.viewPadding; });
}
EdgeInsets MediaQuery::viewInsetsOf(BuildContext& c) {
  return part<EdgeInsets>(c, [](const MediaQueryData& d) { return d.viewInsets; });
}
double MediaQuery::textScaleFactorOf(BuildContext& c) {
  return part<double>(c, [](const MediaQueryData& d) { return d.textScaleFactor; });
}
Brightness MediaQuery::platformBrightnessOf(BuildContext& c) {
  return part<Brightness>(c, [](const MediaQueryData& d) { return d.platformBrightness; });
}
bool MediaQuery::disableAnimationsOf(BuildContext& c) {
  return part<bool>(c, [](const MediaQueryData& d) { return d.disableAnimations; });
}

WidgetPtr MediaQuery::removePadding(BuildContext& context, WidgetPtr child, bool left, bool top, bool right,
                                    bool bottom) {
  auto data = of(context);
  // Both insets are cleared together because `withKeyboardInset` works out the bottom padding from
  // `viewPadding`; a value left there would bring the padding back. `data` is a copy, so widgets
  // outside `child` keep their insets.
  if (left) data.padding.left = data.viewPadding.left = 0;
  if (top) data.padding.top = data.viewPadding.top = 0;
  if (right) data.padding.right = data.viewPadding.right = 0;
  if (bottom) data.padding.bottom = data.viewPadding.bottom = 0;
  return MediaQuery(data, std::move(child));
}

WidgetPtr MediaQuery::removeViewInsets(BuildContext& context, WidgetPtr child, bool bottom) {
  auto data = of(context);
  if (bottom) data.viewInsets.bottom = 0;
  return MediaQuery(data, std::move(child));
}

}  // namespace tk
