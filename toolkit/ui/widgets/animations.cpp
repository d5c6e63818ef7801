/*
 * Gives widgets their motion: explicit rotation, implicit animation towards a changed target, and
 * the switch from one child to another. The implicit widgets share one state template that holds a
 * start value, an end value and a controller, and rebuilds on each tick with the value in between;
 * their own states only wrap the child. The switcher keeps a list of entries, each with its own
 * controller, so that old children can play out while the new one comes in. Entries are removed in
 * steps after a frame, because mounted transitions still listen to their animations.
 */
#include <algorithm>
#include <numbers>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/widgets/animated_switcher.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/transitions.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

WidgetPtr RotationTransition::build(BuildContext&) const {
  // The animation counts in turns and is converted to radians, so 0.25 becomes a quarter circle.
  // The closure keeps its own copies of the animation handle and the child instead of pointing
  // back to this widget.
  return AnimatedBuilder(*_turns, [a = _turns, c = _child](BuildContext&) {
    return Transform::rotate(a->value() * 2 * std::numbers::pi, c);
  });
}

namespace {

Color transparentOf(Color c) { return c.withAlpha(0); }

std::optional<double> lerpOptional(const std::optional<double>& a, const std::optional<double>& b, double t) {
  // With only one side set there is nothing to blend, so the target applies at once, even when it
  // is unset.
  if (a && b) return tk::lerp(*a, *b, t);
  return b;
}

// The state of an implicitly animated widget W with a value of type T.
template <class W, class T>
class ImplicitState : public State<W> {
 protected:
  void initState() override {
    // Starting at 1 means the animation counts as finished, so the first build shows the target
    // without moving.
    _controller = std::make_unique<AnimationController>(*this, AnimationControllerOptions{
                                                                   .duration = this->widget().animation().duration,
                                                                   .value = 1});
    _from = _to = this->widget().target();
    _controller->addListener([this] {
      if (this->mounted()) this->setState();
    });
    // onEnd is read from the current widget when the run completes, so a callback replaced halfway
    // is the one called.
    _controller->addStatusListener([this](AnimationStatus s) {
      if (s == AnimationStatus::completed && this->mounted() && this->widget().animation().onEnd) {
        this->widget().animation().onEnd();
      }
    });
  }
  void didUpdateWidget(const W&) override {
    // Updated even if the target is unchanged, so that a later run uses the latest duration.
    _controller->setDuration(this->widget().animation().duration);
    if (!(this->widget().target() == _to)) {
      // Must come before `_to` changes, because `current()` blends towards it. A linear run from 0
      // to 1 that is redirected to 0 halfway starts again from 0.5, with no jump.
      _from = current();
      _to = this->widget().target();
      _controller->forward(0.0);
    }
  }
  void dispose() override { _controller->dispose(); }
  T current() const {
    const double t = this->widget().animation().curve.transform(_controller->value());
    // At the end the target itself is returned, not a blend. For boxes this matters: a colour that
    // fades out ends as unset, not as a transparent colour.
    return t >= 1.0 ? _to : lerp(_from, _to, t);
  }

 private:
  std::unique_ptr<AnimationController> _controller;
  T _from{};
  T _to{};
};

class AnimatedOpacityState final : public ImplicitState<AnimatedOpacity, double> {
  WidgetPtr build(BuildContext&) override { return Opacity(current(), widget().child()); }
};
class AnimatedScaleState final : public ImplicitState<AnimatedScale, double> {
  WidgetPtr build(BuildContext&) override { return Transform::scale(current(), widget().child()); }
};
class AnimatedSlideState final : public ImplicitState<AnimatedSlide, Offset> {
  WidgetPtr build(BuildContext&) override { return FractionalTranslation(current(), widget().child()); }
};
class AnimatedContainerState final : public ImplicitState<AnimatedContainer, BoxOptions> {
  WidgetPtr build(BuildContext&) override { return Box(current(), widget().child()); }
};

}  // namespace

BoxOptions lerp(const BoxOptions& a, const BoxOptions& b, double t) {
  // Starts from the target, so a field not blended below takes its new value on the first tick.
  BoxOptions out = b;
  out.width = lerpOptional(a.width, b.width, t);
  out.height = lerpOptional(a.height, b.height, t);
  out.padding = tk::lerp(a.padding, b.padding, t);
  out.margin = tk::lerp(a.margin, b.margin, t);
  // A missing colour is treated as the other one at zero alpha, so a box going from none to red
  // fades in as red without passing through another hue. At least one is set here, so each
  // dereference has a value.
  if (a.color || b.color) {
    const Color from = a.color ? *a.color : transparentOf(*b.color);
    const Color to = b.color ? *b.color : transparentOf(*a.color);
    out.color = tk::lerp(from, to, t);
  }
  out.borderRadius = tk::lerp(a.borderRadius, b.borderRadius, t);
  // Shadows are blended pairwise by index. Lists of different lengths have no pairing, so the
  // target's list applies at once.
  if (a.shadows.size() == b.shadows.size()) {
    for (std::size_t i = 0; i < b.shadows.size(); ++i) {
      out.shadows[i].color = tk::lerp(a.shadows[i].color, b.shadows[i].color, t);
      out.shadows[i].offset = tk::lerp(a.shadows[i].offset, b.shadows[i].offset, t);
      out.shadows[i].blurRadius = tk::lerp(a.shadows[i].blurRadius, b.shadows[i].blurRadius, t);
      out.shadows[i].spreadRadius = tk::lerp(a.shadows[i].spreadRadius, b.shadows[i].spreadRadius, t);
    }
  }
  if (a.alignment && b.alignment) out.alignment = tk::lerp(*a.alignment, *b.alignment, t);
  return out;
}

std::shared_ptr<StateBase> AnimatedOpacity::createState() const { return std::make_shared<AnimatedOpacityState>(); }
std::shared_ptr<StateBase> AnimatedScale::createState() const { return std::make_shared<AnimatedScaleState>(); }
std::shared_ptr<StateBase> AnimatedSlide::createState() const { return std::make_shared<AnimatedSlideState>(); }
std::shared_ptr<StateBase> AnimatedContainer::createState() const {
  return std::make_shared<AnimatedContainerState>();
}

namespace {

// Entries run from oldest to newest and are stacked in that order, so the newest is on top. Only
// the last one can be staying; those before it were told to leave when their successor arrived.
class AnimatedSwitcherState final : public State<AnimatedSwitcher> {
 protected:
  void initState() override {
    if (widget().child()) add(widget().child(), false);
  }

  void didUpdateWidget(const AnimatedSwitcher&) override {
    const auto& next = widget().child();
    Entry* current = _entries.empty() ? nullptr : _entries.back().get();
    // An entry that is leaving or already emptied is not brought back: the same widget shown again
    // gets a new entry.
    if (current != nullptr && (current->leaving || !current->child)) current = nullptr;
    if (current != nullptr && next && current->child && Element::canUpdate(*current->child, *next)) {
      current->child = next;  // the same child, updated in place
      return;
    }
    if (current == nullptr && !next) return;
    if (current != nullptr) leave(*current);
    if (next) add(next, true);
  }

  void dispose() override {
    for (auto& e : _entries) e->controller->dispose();
  }

  WidgetPtr build(BuildContext& context) override {
    // An emptied entry is skipped by this build but still owned until the frame ends. If several
    // builds queue the clean-up, the later ones find nothing to erase. The callback retains the
    // state so that it is still there when it runs.
    if (std::any_of(_entries.begin(), _entries.end(), [](const auto& e) { return !e->child; })) {
      // The entries gone from this build are freed once their subtrees are
      // unmounted, at the end of the frame: the transitions listen to them.
      context.binding().addPostFrameCallback([self = retain(this)](Duration) {
        std::erase_if(self->_entries, [](const std::unique_ptr<Entry>& e) { return !e->child; });
      });
    }
    WidgetList layers;
    for (const auto& e : _entries) {
      if (!e->child) continue;
      WidgetPtr shown = widget().options().transitionBuilder
                            ? widget().options().transitionBuilder(e->child, *e->animation)
                            : WidgetPtr(FadeTransition(*e->animation, e->child));
      // The serial is the key, not the child's own. Going from A to B and back to A quickly can
      // show two A's at once, and each must keep its own subtree.
      layers.push_back(KeyedSubtree(ValueKey(e->serial), shown));
    }
    return Stack({.alignment = Alignment::center()}, std::move(layers));
  }

 private:
  struct Entry {
    // Null once the exit has finished, which marks the entry for removal.
    WidgetPtr child;
    std::unique_ptr<AnimationController> controller;
    // Declared after the controller it is built on, so it is destroyed first.
    std::unique_ptr<CurvedAnimation> animation;
    std::int64_t serial = 0;
    bool leaving = false;
  };

  void add(WidgetPtr child, bool animate) {
    auto e = std::make_unique<Entry>();
    e->child = std::move(child);
    e->serial = _nextSerial++;
    const auto& o = widget().options();
    e->controller = std::make_unique<AnimationController>(
        *this, AnimationControllerOptions{.duration = o.duration, .reverseDuration = o.reverseDuration,
                                          .value = animate ? 0.0 : 1.0});
    // Leaving runs the controller backwards, hence the flipped curve for that direction.
    e->animation = std::make_unique<CurvedAnimation>(*e->controller, o.switchInCurve, o.switchOutCurve.flipped());
    e->controller->addListener([this] {
      if (mounted()) setState();
    });
    if (animate) e->controller->forward();
    _entries.push_back(std::move(e));
  }

  void leave(Entry& entry) {
    entry.leaving = true;
    // The callbacks hold the serial instead of the entry, which may be gone when they run. A
    // serial is not reused, so a stale one matches nothing.
    const auto serial = entry.serial;
    entry.controller->addStatusListener([this, serial](AnimationStatus s) {
      if (s != AnimationStatus::dismissed || !mounted()) return;
      // Removed after the frame: the status is told from inside its own tick.
      context().binding().addPostFrameCallback([self = retain(this), serial](Duration) {
        // Checked again, since the switcher may have been unmounted between the status change and
        // the end of the frame.
        if (!self->mounted()) return;
        // Clearing the child triggers a rebuild without it, and that build queues the erase. An
        // entry is therefore freed only after a frame that no longer shows it.
        self->setState([&] {
          for (auto& e : self->_entries) {
            if (e->serial == serial) e->child = nullptr;
          }
        });
      });
    });
    // Comes after the listener is added, so that a dismissal reported straight away is not missed.
    entry.controller->reverse();
  }

  std::vector<std::unique_ptr<Entry>> _entries;
  std::int64_t _nextSerial = 0;
};

}  // namespace

std::shared_ptr<StateBase> AnimatedSwitcher::createState() const { return std::make_shared<AnimatedSwitcherState>(); }

}  // namespace tk
