#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

inline constexpr Color kDefaultBarrierColor{0x8A000000};

struct ModalBarrierOptions {
  Color color = kDefaultBarrierColor;  // Color(0): transparent
  bool dismissible = true;
  VoidCallback onDismiss;
  friend bool operator==(const ModalBarrierOptions&, const ModalBarrierOptions&) = default;
};

// The layer behind a sheet or a dialog: takes every tap below the modal, and
// closes it when dismissible.
class ModalBarrier final : public StatelessWidget {
 public:
  explicit ModalBarrier(ModalBarrierOptions options) : _options(std::move(options)) {}
  const ModalBarrierOptions& options() const noexcept { return _options; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  ModalBarrierOptions _options;
};

struct BottomSheetOptions {
  std::function<WidgetPtr(BuildContext&)> builder;
  // The navigator to show it on; else the root one with useRootNavigator, else the nearest.
  NavigatorState* navigator = nullptr;
  bool useRootNavigator = false;
  // May take the full height, and sits above the on-screen keyboard (its
  // content then sees no keyboard inset); otherwise at most 9/16 of the height.
  bool isScrollControlled = false;
  std::optional<double> maxWidth;  // the theme's `bottomSheetMaxWidth` when empty
  std::optional<double> maxHeight;
  Color barrierColor = kDefaultBarrierColor;
  std::optional<Color> backgroundColor;
  // The sheet's corners (the top ones, as a rule: `BorderRadius::vertical(Radius::circular(16))`);
  // its box draws them and clips the content to them.
  BorderRadius shape;
  bool isDismissible = true;  // by a tap on the barrier
  bool enableDrag = true;     // by dragging the sheet down
  bool useSafeArea = false;
  std::string name;
};

// A sheet sliding up from the bottom (and back down when it goes) while its
// barrier fades in (and out). The builder's context is the sheet's own:
// `Navigator::of(context).pop(value)` closes it with `value`.
class ModalBottomSheetRoute final : public Route {
 public:
  static std::shared_ptr<ModalBottomSheetRoute> create(BottomSheetOptions options) {
    return std::shared_ptr<ModalBottomSheetRoute>(new ModalBottomSheetRoute(std::move(options)));
  }
  bool opaque() const override { return false; }
  bool isPage() const override { return false; }
  Duration transitionDuration() const override { return std::chrono::milliseconds(250); }
  WidgetPtr buildContent(BuildContext& context) override;
  WidgetPtr buildTransitions(BuildContext& context, const Animation<double>& animation, WidgetPtr content) override;
  const BottomSheetOptions& options() const noexcept { return _options; }

 private:
  explicit ModalBottomSheetRoute(BottomSheetOptions options) : Route(options.name), _options(std::move(options)) {}
  BottomSheetOptions _options;
  double _dragged = 0;
};

struct DialogOptions {
  std::function<WidgetPtr(BuildContext&)> builder;
  NavigatorState* navigator = nullptr;
  bool useRootNavigator = true;
  bool barrierDismissible = true;
  Color barrierColor = kDefaultBarrierColor;
  std::string name;
};

// A dialog centred above a barrier; both fade in, the dialog growing from
// 90 % of its size, and fade out when it goes.
class DialogRoute final : public Route {
 public:
  static std::shared_ptr<DialogRoute> create(DialogOptions options) {
    return std::shared_ptr<DialogRoute>(new DialogRoute(std::move(options)));
  }
  bool opaque() const override { return false; }
  bool isPage() const override { return false; }
  Duration transitionDuration() const override { return std::chrono::milliseconds(150); }
  WidgetPtr buildContent(BuildContext& context) override;
  WidgetPtr buildTransitions(BuildContext& context, const Animation<double>& animation, WidgetPtr content) override;
  const DialogOptions& options() const noexcept { return _options; }

 private:
  explicit DialogRoute(DialogOptions options) : Route(options.name), _options(std::move(options)) {}
  DialogOptions _options;
};

namespace detail {
NavigatorState& chooseNavigator(BuildContext& context, NavigatorState* chosen, bool root);
}

// The future has the value the sheet was popped with when it is a T, and no
// value when it closed any other way (barrier, drag, removal).
template <class T>
Future<std::optional<T>> showModalBottomSheet(BuildContext& context, BottomSheetOptions options) {
  auto& nav = detail::chooseNavigator(context, options.navigator, options.useRootNavigator);
  return nav.push<T>(ModalBottomSheetRoute::create(std::move(options)));
}

template <class T>
Future<std::optional<T>> showDialog(BuildContext& context, DialogOptions options) {
  auto& nav = detail::chooseNavigator(context, options.navigator, options.useRootNavigator);
  return nav.push<T>(DialogRoute::create(std::move(options)));
}

}  // namespace tk
