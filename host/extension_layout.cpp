/*
 * Turns a tree of render nodes into a flat display list and a matching tree of boxes. Measuring
 * answers how large a node would be for a given offer and leaves the result untouched; placing
 * takes a final rectangle, records it and appends drawing commands. A parent measures its children
 * again while placing them, so both passes must follow the same rules for each kind. render runs
 * the two in turn over one Engine, which writes into the caller's result. Commands are drawn in
 * the order they are appended, and each push needs its pop after the node's content.
 */
#include "host/extension_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/ios/timer_text.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/text/text_measurer.hpp"

namespace host {

namespace extension_layout_detail {

using Props = nlohmann::ordered_json;
// Stands for an unbounded offer as well as a frame of "infinity". Code that turns an offer into a
// size tests it with isfinite first, or the infinity would reach the rectangles.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// What the system puts between the views of a stack, and around a widget's content.
constexpr double kDefaultSpacing = 8;
constexpr double kDefaultPadding = 16;
// Between a label's icon and its text. measureContent reserves it and placeLabel skips it, so the
// two stay in step through this one constant.
constexpr double kLabelSpacing = 4;
constexpr const char* kFontFamily = "Manrope";
// The system's primary colour on the widgets' dark backgrounds.
constexpr std::uint32_t kPrimary = 0xFFFFFFFF;

// The answer to an offer. What measure returns already includes the node's padding, in the size as
// well as in the baseline.
struct Measured {
  tk::Size size;
  // The first text baseline from the top (the bottom for a view without text).
  double baseline = 0;
};

// The defaults are those of "body" and apply when a node has no font or names an unknown style.
struct FontSpec {
  double size = 17;
  int weight = 400;
};

struct NamedStyle {
  const char* name;
  double size;
  int weight;
};

// The system's text styles at the default text size.
constexpr NamedStyle kStyles[] = {
    {"largeTitle", 34, 400}, {"title", 28, 400},   {"title2", 22, 400},   {"title3", 20, 400},
    {"headline", 17, 600},   {"body", 17, 400},    {"callout", 16, 400},  {"subheadline", 15, 400},
    {"footnote", 13, 400},   {"caption", 12, 400}, {"caption2", 11, 400},
};

// An empty or unknown name gives the fallback, which is how fontOf keeps the weight of the style
// when no weight is set.
int weightNamed(std::string_view name, int fallback) {
  constexpr std::pair<const char*, int> kWeights[] = {{"ultraLight", 100}, {"thin", 200},     {"light", 300},
                                                      {"regular", 400},    {"medium", 500},   {"semibold", 600},
                                                      {"bold", 700},       {"heavy", 800},    {"black", 900}};
  for (const auto& [weightName, value] : kWeights) {
    if (name == weightName) return value;
  }
  return fallback;
}

// Points into the constant table, so the pointer stays valid; null for an unknown name, and each
// caller picks its own fallback.
const NamedStyle* styleNamed(std::string_view name) {
  for (const auto& style : kStyles) {
    if (name == style.name) return &style;
  }
  return nullptr;
}

// A value of another type counts as missing. A "maxWidth" of "infinity", for instance, yields the
// fallback here, while frameMax understands it.
double number(const Props& props, const char* key, double fallback) {
  const auto it = props.find(key);
  return it != props.end() && it->is_number() ? it->get<double>() : fallback;
}

// A missing key, a value of another type and an empty string all come back empty, so a caller that
// must tell them apart has to look at the props itself.
std::string text(const Props& props, const char* key) {
  const auto it = props.find(key);
  return it != props.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A colour value: an ARGB integer, or "primary".
std::optional<tk::Color> colourOf(const Props& value) {
  // Only whole numbers count as colours; a floating-point number falls through to no colour.
  if (value.is_number_integer()) return tk::Color(value.get<std::uint32_t>());
  if (value.is_string() && value.get<std::string>() == "primary") return tk::Color(kPrimary);
  return std::nullopt;
}

// An unreadable colour gets the fallback just as a missing one does.
tk::Color colourProp(const Props& props, const char* key, tk::Color fallback) {
  const auto it = props.find(key);
  if (it == props.end()) return fallback;
  return colourOf(*it).value_or(fallback);
}

// Style first, then the explicit values over it: {"style": "headline", "size": 20} gives size 20
// and keeps headline's weight of 600.
FontSpec fontOf(const Props& props) {
  FontSpec font;
  const auto it = props.find("font");
  if (it == props.end() || !it->is_object()) return font;
  if (const auto* style = styleNamed(text(*it, "style"))) {
    font.size = style->size;
    font.weight = style->weight;
  }
  font.size = number(*it, "size", font.size);
  font.weight = weightNamed(text(*it, "weight"), font.weight);
  return font;
}

// "maxWidth"/"maxHeight": infinity, a number, or unset.
std::optional<double> frameMax(const Props& props, const char* key) {
  // No value means no limit, which is also the answer for strings other than "infinity".
  const auto it = props.find(key);
  if (it == props.end()) return std::nullopt;
  if (it->is_string() && it->get<std::string>() == "infinity") return kInfinity;
  if (it->is_number()) return it->get<double>();
  return std::nullopt;
}

// One amount for all four sides. Both measure and place call this, so the space added around the
// content is the space removed again before it is painted.
double paddingOf(const tk::RenderNode& node) {
  const auto it = node.props.find("padding");
  if (it == node.props.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string() && it->get<std::string>() == "default") return kDefaultPadding;
  return 0;
}

bool isStack(const tk::RenderNode& node) { return node.kind == "row" || node.kind == "column"; }

bool isText(const tk::RenderNode& node) { return node.kind == "text" || node.kind == "timerText"; }

// Takes what is left along `horizontal`'s axis (true) or the other.
bool isFlexible(const tk::RenderNode& node, bool horizontal) {
  // Only the node itself is looked at, not its children: a row that merely contains a spacer
  // counts as fixed in an outer row, though it takes all the width it is offered there.
  if (node.kind == "spacer") return true;
  // A bar stretches in height alone. Its "maxWidth" is a cap on its thickness, which is why the
  // last test leaves bars out.
  if (node.kind == "bar" && !horizontal) return true;
  const auto max = frameMax(node.props, horizontal ? "maxWidth" : "maxHeight");
  return max && std::isinf(*max) && node.kind != "bar";
}

// A position as fractions of a rectangle, used for gradient ends and for the alignment of layers.
// Empty and unknown names mean the top left corner, so a caller wanting another default must pass
// it by name.
tk::Offset unitPoint(std::string_view name) {
  if (name == "top") return {0.5, 0};
  if (name == "topTrailing") return {1, 0};
  if (name == "leading") return {0, 0.5};
  if (name == "center") return {0.5, 0.5};
  if (name == "trailing") return {1, 0.5};
  if (name == "bottomLeading") return {0, 1};
  if (name == "bottom") return {0.5, 1};
  if (name == "bottomTrailing") return {1, 1};
  return {0, 0};
}

// A fill of `rect`: {"gradient": {"colors", "startPoint", "endPoint"}} or {"color"}.
std::optional<tk::Shader> fillOf(const Props& fill, const tk::Rect& rect) {
  if (!fill.is_object()) return std::nullopt;
  // A gradient object wins over "color", even when none of its colours can be read: the result is
  // then no fill, not the plain colour.
  if (const auto gradient = fill.find("gradient"); gradient != fill.end() && gradient->is_object()) {
    tk::Shader shader;
    shader.kind = tk::Shader::Kind::linear;
    for (const auto& colour : gradient->value("colors", Props::array())) {
      if (auto value = colourOf(colour)) shader.colors.push_back(*value);
    }
    if (shader.colors.empty()) return std::nullopt;
    const auto from = unitPoint(text(*gradient, "startPoint"));
    const auto to = unitPoint(text(*gradient, "endPoint"));
    // The unit points scaled to the rectangle: with left 10 and width 100, "trailing" lies at x =
    // 10 + 1 * 100 = 110.
    shader.from = {rect.left + from.dx * rect.width, rect.top + from.dy * rect.height};
    shader.to = {rect.left + to.dx * rect.width, rect.top + to.dy * rect.height};
    return shader;
  }
  if (const auto colour = fill.find("color"); colour != fill.end()) {
    if (auto value = colourOf(*colour)) return tk::solid(*value);
  }
  return std::nullopt;
}

// The radius is held to half the shorter side, so the corners never overlap: 30 asked for on a 40
// by 20 rectangle becomes 10.
tk::RRect roundRect(const tk::Rect& rect, double radius) {
  return tk::RRect{rect, tk::BorderRadius::circular(std::min(radius, std::min(rect.width, rect.height) / 2))};
}

// Made for one render call. It keeps references to the options and the result, so both must
// outlive it, and its paint methods append to that result directly.
class Engine {
 public:
  Engine(const ExtensionLayout::Options& options, ExtensionLayout::Result& result)
      : _options(options), _result(result) {}

  // Takes the padding off the offer, measures the content in what remains and adds the padding
  // back. With 100 offered and a padding of 8, the content is offered 84; a text 50 wide makes the
  // node 66 wide, or 100 if its "maxWidth" is "infinity".
  Measured measure(const tk::RenderNode& node, tk::Size offer) {
    const auto pad = paddingOf(node);
    const auto maxWidth = frameMax(node.props, "maxWidth");
    const auto maxHeight = frameMax(node.props, "maxHeight");
    // Held at zero for padding larger than the offer; an infinite offer stays infinite.
    tk::Size inner{std::max(0.0, offer.width - 2 * pad), std::max(0.0, offer.height - 2 * pad)};
    // A numeric limit narrows the offer inside the padding, so "maxWidth" 60 with a padding of 8
    // allows a node 76 wide. It limits only the offer: content that ignores its offer, such as a
    // circle, can still be larger. Bars apply their own "maxWidth" in measureContent.
    if (maxWidth && node.kind != "bar") inner.width = std::min(inner.width, *maxWidth);
    if (maxHeight) inner.height = std::min(inner.height, *maxHeight);
    auto content = measureContent(node, inner);
    content.size.width += 2 * pad;
    content.size.height += 2 * pad;
    // The baseline counts from the top of the node, so only the top padding moves it.
    content.baseline += pad;
    // Growing to the offer needs a finite one. In an unbounded offer the node keeps its natural
    // size instead of becoming infinitely large.
    if (maxWidth && std::isinf(*maxWidth) && std::isfinite(offer.width) && node.kind != "bar") {
      content.size.width = std::max(content.size.width, offer.width);
    }
    if (maxHeight && std::isinf(*maxHeight) && std::isfinite(offer.height)) {
      content.size.height = std::max(content.size.height, offer.height);
    }
    return content;
  }

  // Records the node and paints it into the rectangle its parent chose. The box reference points
  // into the parent's vector, so the parent must not add a sibling until this returns.
  void place(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box) {
    box.kind = node.kind;
    box.rect = rect;
    // The background covers the whole rectangle, padding included. It is appended before the
    // content so that it lies beneath it, and before the opacity is pushed, so it isn't faded.
    if (const auto background = node.props.find("background"); background != node.props.end()) {
      if (auto fill = fillOf(*background, rect)) _result.list.items.emplace_back(tk::DrawRect{rect, *fill});
    }
    const auto pad = paddingOf(node);
    const tk::Rect inner{rect.left + pad, rect.top + pad, std::max(0.0, rect.width - 2 * pad),
                         std::max(0.0, rect.height - 2 * pad)};
    // A circle multiplies its opacity into its own colours in paintCircle; pushing it here too
    // would apply it twice.
    const auto opacity = node.kind == "circle" ? 1.0 : number(node.props, "opacity", 1.0);
    if (opacity < 1) _result.list.items.emplace_back(tk::PushOpacity{opacity});
    placeContent(node, inner, box);
    // Must test the same condition as the push above, or the list's pushes and pops no longer pair
    // up.
    if (opacity < 1) _result.list.items.emplace_back(tk::Pop{});
  }

 private:
  // --- measuring --------------------------------------------------------

  Measured measureContent(const tk::RenderNode& node, tk::Size offer) {
    // The kinds handled here match those in placeContent; a kind given its own size here usually
    // needs its own branch there as well.
    if (isText(node)) return measureText(node, offer);
    if (node.kind == "row") return measureStack(node, offer, true);
    if (node.kind == "column") return measureStack(node, offer, false);
    if (node.kind == "image") {
      // A symbol is as high as the font size. "width" only widens the space around it, since
      // paintSymbol draws a centred square. The baseline sits at 0.85 of the height, at 14.45 for
      // a size of 17.
      const auto side = symbolSide(node);
      const auto width = number(node.props, "width", side);
      return {{width, side}, side * 0.85};
    }
    if (node.kind == "label") {
      // The icon takes a square of the font size and the text gets the rest on a single line: with
      // 100 offered at size 12, that is 100 - 12 - 4 = 84.
      const auto font = fontOf(node.props);
      const auto layout = textLayout(text(node.props, "text"), font, tk::Color(kPrimary),
                                     std::max(0.0, offer.width - font.size - kLabelSpacing), 1);
      // Icon and text are centred on each other, so the text's baseline moves down by half the
      // spare height. At size 17 with a text 15 high and a baseline of 12, it is 1 + 12 = 13.
      const auto height = std::max(font.size, layout->size.height);
      return {{font.size + kLabelSpacing + layout->size.width, height},
              (height - layout->size.height) / 2 + layout->firstBaseline};
    }
    // A circle keeps its size whatever it is offered.
    if (node.kind == "circle") {
      const auto size = number(node.props, "size", 8);
      return {{size, size}, size};
    }
    if (node.kind == "bar") {
      const auto maxWidth = number(node.props, "maxWidth", 8);
      const auto width = std::isfinite(offer.width) ? std::min(maxWidth, offer.width) : maxWidth;
      // A bar claims all the height of a bounded offer; which part of it is filled is settled in
      // paintBar. Without a bound there is nothing to take a fraction of, so the minimum stands
      // in.
      const auto height = std::isfinite(offer.height) ? offer.height : number(node.props, "minHeight", 0);
      return {{width, height}, height};
    }
    // Reached for a spacer that is the root or lies among layers. planStack sizes the spacers of a
    // stack without coming here.
    if (node.kind == "spacer") {
      const auto length = number(node.props, "minLength", 0);
      return {{length, length}, length};
    }
    if (node.kind == "accessoryWidgetBackground") {
      // Fills the offer, and has no extent along an unbounded axis.
      const tk::Size size{std::isfinite(offer.width) ? offer.width : 0, std::isfinite(offer.height) ? offer.height : 0};
      return {size, size.height};
    }
    if (node.kind == "containerBackground") {
      // The children are measured inside the default padding, and placeContent insets them by the
      // same amount. The node itself then takes the full offer on each bounded axis.
      const tk::Size inner{std::max(0.0, offer.width - 2 * kDefaultPadding), std::max(0.0, offer.height - 2 * kDefaultPadding)};
      auto content = measureLayers(node, inner);
      if (std::isfinite(offer.width)) content.size.width = offer.width;
      if (std::isfinite(offer.height)) content.size.height = offer.height;
      return content;
    }
    // "stack", "box" and unknown kinds: the children drawn over each other.
    auto layers = measureLayers(node, offer);
    // A box fills a bounded offer like a container background, but without the inset. The other
    // kinds that end up here stay as large as their largest child.
    if (node.kind == "box") {
      if (std::isfinite(offer.width)) layers.size.width = offer.width;
      if (std::isfinite(offer.height)) layers.size.height = offer.height;
    }
    return layers;
  }

  // Each child gets the whole offer, as none takes room from another. The size is the largest
  // width and the largest height, possibly from different children; the baseline is the first
  // child's.
  Measured measureLayers(const tk::RenderNode& node, tk::Size offer) {
    Measured out{{0, 0}, 0};
    bool first = true;
    for (const auto& child : node.children) {
      const auto measured = measure(child, offer);
      out.size.width = std::max(out.size.width, measured.size.width);
      out.size.height = std::max(out.size.height, measured.size.height);
      if (first) out.baseline = measured.baseline;
      first = false;
    }
    if (first) out.baseline = 0;
    return out;
  }

  // The children are in the order of the node's, so one index serves both lists. The main length
  // includes the gaps; the cross length is that of the largest child.
  struct StackPlan {
    std::vector<Measured> children;
    double main = 0;
    double cross = 0;
  };

  // The stack's children sized along its axis: fixed ones first, each offered
  // what is left, then the flexible ones sharing the rest equally.
  StackPlan planStack(const tk::RenderNode& node, tk::Size offer, bool horizontal) {
    const auto spacing = number(node.props, "spacing", kDefaultSpacing);
    const auto count = node.children.size();
    StackPlan plan;
    plan.children.resize(count);
    if (count == 0) return plan;
    const auto offerMain = horizontal ? offer.width : offer.height;
    const auto offerCross = horizontal ? offer.height : offer.width;
    const auto offerOf = [horizontal, offerCross](double main) {
      return horizontal ? tk::Size{main, offerCross} : tk::Size{offerCross, main};
    };
    const auto mainOf = [horizontal](tk::Size size) { return horizontal ? size.width : size.height; };

    // The gaps come off first: three children in 100 with a spacing of 8 leave 84. In an unbounded
    // offer this stays infinite.
    double left = offerMain - spacing * static_cast<double>(count - 1);
    std::vector<std::size_t> flexible;
    std::vector<std::size_t> fixed;
    for (std::size_t i = 0; i < count; ++i) {
      if (isFlexible(node.children[i], horizontal)) {
        flexible.push_back(i);
      } else {
        fixed.push_back(i);
        // The room isn't reduced from one child to the next, so this finds what each would take if
        // it were alone. Whether they fit together is checked after the loop.
        plan.children[i] = measure(node.children[i], offerOf(std::max(0.0, left)));
      }
    }
    double natural = 0;
    for (const auto i : fixed) natural += mainOf(plan.children[i].size);
    // For example, 90 is left and the children want 20, 50 and 60. The first is below its share of
    // 30 and keeps 20; the remaining 70 gives the second a share of 35, and the third then gets
    // the last 35. Going from small to large lets the larger ones use what the smaller ones don't
    // need. Unbounded stacks skip this, as nothing can be too wide there.
    if (std::isfinite(left) && natural > left) {
      // Too little room: the smallest first, each offered an equal share of
      // what the others left, so that none is squeezed to nothing.
      std::stable_sort(fixed.begin(), fixed.end(), [&](std::size_t a, std::size_t b) {
        return mainOf(plan.children[a].size) < mainOf(plan.children[b].size);
      });
      auto room = std::max(0.0, left);
      for (std::size_t k = 0; k < fixed.size(); ++k) {
        const auto i = fixed[k];
        const auto share = room / static_cast<double>(fixed.size() - k);
        // A child within its share keeps its first measurement. One offered less may still answer
        // with more, as a circle does, so the room is held at zero and the total is added up again
        // afterwards.
        if (mainOf(plan.children[i].size) > share) plan.children[i] = measure(node.children[i], offerOf(share));
        room = std::max(0.0, room - mainOf(plan.children[i].size));
      }
      natural = 0;
      for (const auto i : fixed) natural += mainOf(plan.children[i].size);
    }
    // Can be negative when the fixed children overflow; the flexible ones then share zero.
    left -= natural;
    const bool bounded = std::isfinite(left);
    for (const auto i : flexible) {
      const auto& child = node.children[i];
      double share = 0;
      // With 60 left and three flexible children, each is offered 20. What one of them doesn't use
      // isn't passed on to the others.
      if (bounded) share = std::max(0.0, left) / static_cast<double>(flexible.size());
      if (child.kind == "spacer") {
        // A spacer may exceed its share to keep its minimum length. It has no extent across the
        // stack and a baseline of 0, so it affects neither the stack's thickness nor a row's
        // baseline.
        const auto length = std::max(number(child.props, "minLength", 0), bounded ? share : 0.0);
        plan.children[i] = {horizontal ? tk::Size{length, 0} : tk::Size{0, length}, 0};
      } else {
        // Without a bound there is no rest to share, so the child is measured at its natural size.
        plan.children[i] = measure(child, offerOf(bounded ? share : kInfinity));
      }
    }
    for (const auto& child : plan.children) {
      plan.main += mainOf(child.size);
      plan.cross = std::max(plan.cross, horizontal ? child.size.height : child.size.width);
    }
    plan.main += spacing * static_cast<double>(count - 1);
    // A flexible child makes the stack take the whole offer, even if the child used less than its
    // share. The larger value is kept, so an overflowing stack still reports its true length.
    if (!flexible.empty() && bounded && std::isfinite(offerMain)) plan.main = std::max(plan.main, offerMain);
    return plan;
  }

  // A row reports the lowest of its children's baselines, which is the line "firstTextBaseline"
  // aligns to; a column reports its first child's. An empty stack uses its own bottom.
  Measured measureStack(const tk::RenderNode& node, tk::Size offer, bool horizontal) {
    const auto plan = planStack(node, offer, horizontal);
    const tk::Size size = horizontal ? tk::Size{plan.main, plan.cross} : tk::Size{plan.cross, plan.main};
    double baseline = size.height;
    if (!node.children.empty()) {
      if (horizontal) {
        baseline = 0;
        for (const auto& child : plan.children) baseline = std::max(baseline, child.baseline);
      } else {
        baseline = plan.children.front().baseline;
      }
    }
    return {size, baseline};
  }

  // Measuring and painting both come through here, so a text is broken the same way in each for
  // the same width and font. The measurer in the options is used without a check and must be set
  // for views with texts or labels.
  std::shared_ptr<const tk::TextLayout> textLayout(const std::string& content, const FontSpec& font, tk::Color colour,
                                                   double maxWidth, std::optional<int> lineLimit) {
    tk::TextLayoutRequest request;
    tk::ResolvedTextStyle style;
    style.fontFamily = kFontFamily;
    style.fontSize = font.size;
    style.fontWeight = font.weight;
    style.color = colour;
    request.segments.push_back({content, style});
    request.maxWidth = maxWidth;
    request.maxLines = lineLimit;
    request.ellipsis = lineLimit.has_value();
    request.softWrap = lineLimit.value_or(2) != 1;
    return _options.text->layout(request);
  }

  // A timer with no preview shows as an empty text. The time comes from the options, so the
  // content is the same when it is measured and when it is painted.
  std::string contentOf(const tk::RenderNode& node) {
    if (node.kind == "timerText") return ios::TimerText::preview(node, _options.now).value_or(std::string());
    return text(node.props, "text");
  }

  // The font the text is drawn with in `width`: shrunk down to its minimum
  // scale factor when it does not fit.
  FontSpec fittedFont(const tk::RenderNode& node, double width) {
    auto font = fontOf(node.props);
    const auto factor = number(node.props, "minimumScaleFactor", 1.0);
    // Nothing to shrink, or no width to shrink into, so the extra layout below is spared.
    if (factor >= 1 || !std::isfinite(width)) return font;
    const auto natural = textLayout(contentOf(node), font, tk::Color(kPrimary), kInfinity, 1);
    if (natural->maxIntrinsicWidth > width && natural->maxIntrinsicWidth > 0) {
      // The fit is judged on one line, whatever the line limit. A text 200 wide at size 20 in a
      // width of 150 gets 20 * 0.75 = 15; in a width of 60 a factor of 0.5 stops it at 10, and the
      // layout then wraps or cuts the rest.
      font.size *= std::max(factor, width / natural->maxIntrinsicWidth);
    }
    return font;
  }

  std::optional<int> lineLimitOf(const tk::RenderNode& node) {
    // No value leaves the number of lines open.
    const auto it = node.props.find("lineLimit");
    if (it != node.props.end() && it->is_number_integer()) return it->get<int>();
    return std::nullopt;
  }

  Measured measureText(const tk::RenderNode& node, tk::Size offer) {
    const bool fixed = node.props.value("fixedSize", false);
    // A fixed-size text ignores its offer: laid out without a bound, it neither wraps for width
    // nor shrinks. paintText has to make the same choice.
    const auto width = fixed ? kInfinity : offer.width;
    const auto layout = textLayout(contentOf(node), fittedFont(node, width), tk::Color(kPrimary), width,
                                   lineLimitOf(node));
    return {layout->size, layout->firstBaseline};
  }

  double symbolSide(const tk::RenderNode& node) { return fontOf(node.props).size; }

  // --- placing and painting ----------------------------------------------

  void placeContent(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box) {
    if (isText(node)) return paintText(node, rect, box);
    // The content rectangle already excludes the padding, which place has taken off.
    if (node.kind == "row" || node.kind == "column") return placeStack(node, rect, box, node.kind == "row");
    if (node.kind == "image") return paintSymbol(text(node.props, "systemName"), node.props, rect);
    if (node.kind == "label") return placeLabel(node, rect, box);
    if (node.kind == "circle") return paintCircle(node, rect);
    if (node.kind == "bar") return paintBar(node, rect);
    if (node.kind == "accessoryWidgetBackground") {
      // Half the shorter side as radius gives a disc in a square and a capsule in any other
      // rectangle.
      _result.list.items.emplace_back(tk::DrawRRect{roundRect(rect, std::min(rect.width, rect.height) / 2),
                                                    tk::solid(tk::Color(kPrimary).withOpacity(0.18))});
      return;
    }
    if (node.kind == "containerBackground") {
      // Here the fill is read from the node's own props, not from "background". It covers the
      // whole rectangle, while the children stay inside the padding.
      if (auto fill = fillOf(node.props, rect)) _result.list.items.emplace_back(tk::DrawRect{rect, *fill});
      const tk::Rect inner{rect.left + kDefaultPadding, rect.top + kDefaultPadding,
                           std::max(0.0, rect.width - 2 * kDefaultPadding), std::max(0.0, rect.height - 2 * kDefaultPadding)};
      return placeLayers(node, inner, box);
    }
    placeLayers(node, rect, box);
  }

  // Children over each other, placed by the node's alignment (centred by default).
  void placeLayers(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box) {
    // The default has to be named, since unitPoint would read a missing alignment as the top left
    // corner.
    const auto alignment = unitPoint(node.props.contains("alignment") ? text(node.props, "alignment") : "center");
    for (const auto& child : node.children) {
      const auto measured = measure(child, {rect.width, rect.height});
      const auto width = std::min(measured.size.width, rect.width);
      const auto height = std::min(measured.size.height, rect.height);
      // The alignment splits the free room: a child 40 wide in 100 starts at 30 when centred and
      // at 60 for "trailing". The sizes were held to the rectangle above, so the free room is
      // never negative.
      const tk::Rect at{rect.left + (rect.width - width) * alignment.dx, rect.top + (rect.height - height) * alignment.dy,
                        width, height};
      place(child, at, box.children.emplace_back());
    }
  }

  void placeStack(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box, bool horizontal) {
    // The plan is made again for the rectangle the stack really got, which may be smaller than the
    // one it was measured for.
    const auto plan = planStack(node, {rect.width, rect.height}, horizontal);
    const auto spacing = number(node.props, "spacing", kDefaultSpacing);
    const auto alignment = text(node.props, "alignment");
    double baseline = 0;
    for (const auto& child : plan.children) baseline = std::max(baseline, child.baseline);
    double cursor = horizontal ? rect.left : rect.top;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      const auto& measured = plan.children[i];
      tk::Rect at;
      if (horizontal) {
        // Only the extent across the stack is held to the rectangle. Along the axis children keep
        // their planned length and may run past the end, where the clip pushed in render cuts them
        // off at the view's bounds.
        const auto height = std::min(measured.size.height, rect.height);
        double top = rect.top + (rect.height - height) / 2;
        if (alignment == "top") top = rect.top;
        if (alignment == "bottom") top = rect.bottom() - height;
        // Lowers each child until its baseline meets the lowest one: with baselines of 20 and 12,
        // the second child moves down by 8.
        if (alignment == "firstTextBaseline") top = rect.top + (baseline - measured.baseline);
        at = {cursor, top, measured.size.width, height};
        cursor += measured.size.width + spacing;
      } else {
        const auto width = std::min(measured.size.width, rect.width);
        double left = rect.left + (rect.width - width) / 2;
        if (alignment == "leading") left = rect.left;
        if (alignment == "trailing") left = rect.right() - width;
        at = {left, cursor, width, measured.size.height};
        cursor += measured.size.height + spacing;
      }
      place(node.children[i], at, box.children.emplace_back());
    }
  }

  void paintText(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box) {
    box.text = contentOf(node);
    const bool fixed = node.props.value("fixedSize", false);
    const auto colour = colourProp(node.props, "color", tk::Color(kPrimary));
    // The half unit of slack keeps a text placed in exactly its measured width from wrapping or
    // being cut over a rounding difference.
    const auto layout =
        textLayout(box.text, fittedFont(node, fixed ? kInfinity : rect.width), colour, fixed ? kInfinity : rect.width + 0.5,
                   lineLimitOf(node));
    double left = rect.left;
    // Moves the laid-out block as a whole, so that its right edge meets the rectangle's.
    if (text(node.props, "multilineTextAlignment") == "trailing") left = rect.right() - layout->size.width;
    // The layout is shared and constant, so each run is copied before its origin, relative to the
    // layout, is moved into the view.
    for (auto run : layout->runs) {
      run.origin = run.origin + tk::Offset{left, rect.top};
      _result.list.items.emplace_back(tk::DrawText{std::move(run)});
    }
  }

  void placeLabel(const tk::RenderNode& node, const tk::Rect& rect, ExtensionLayout::Box& box) {
    const auto font = fontOf(node.props);
    const auto colour = colourProp(node.props, "color", tk::Color(kPrimary));
    const tk::Rect icon{rect.left, rect.top + (rect.height - font.size) / 2, font.size, font.size};
    // This box is filled in completely before the second one is added, because growing the vector
    // can move its elements and invalidate the reference.
    auto& iconBox = box.children.emplace_back();
    iconBox.kind = "image";
    iconBox.rect = icon;
    paintSymbol(text(node.props, "systemImage"), node.props, icon);
    auto& textBox = box.children.emplace_back();
    textBox.kind = "text";
    textBox.text = text(node.props, "text");
    const auto textLeft = icon.right() + kLabelSpacing;
    // The text gets what lies between the gap and the right edge, with the same slack as in
    // paintText.
    const auto layout = textLayout(textBox.text, font, colour, std::max(0.0, rect.right() - textLeft) + 0.5, 1);
    textBox.rect = {textLeft, rect.top + (rect.height - layout->size.height) / 2, layout->size.width, layout->size.height};
    for (auto run : layout->runs) {
      run.origin = run.origin + tk::Offset{textBox.rect.left, textBox.rect.top};
      _result.list.items.emplace_back(tk::DrawText{std::move(run)});
    }
  }

  void paintSymbol(const std::string& name, const Props& props, const tk::Rect& rect) {
    const auto side = std::min(rect.width, rect.height);
    const tk::Rect square{rect.left + (rect.width - side) / 2, rect.top + (rect.height - side) / 2, side, side};
    // The symbol lookup is optional; calling an empty function would throw, so without one each
    // symbol is treated as missing.
    auto image = _options.symbols ? _options.symbols(name) : nullptr;
    if (!image) {
      // Each name is listed once, however often its placeholder is drawn.
      if (std::find(_result.missingSymbols.begin(), _result.missingSymbols.end(), name) == _result.missingSymbols.end()) {
        _result.missingSymbols.push_back(name);
      }
      tk::Stroke stroke;
      stroke.width = 1;
      stroke.dashes = {2, 2};
      _result.list.items.emplace_back(tk::DrawBorder{roundRect(square, 2), tk::Color(0xFFFF3B30), stroke});
      return;
    }
    tk::DrawImage draw;
    draw.image = image;
    draw.src = {0, 0, image->naturalSize.width, image->naturalSize.height};
    draw.dst = square;
    draw.tint = colourProp(props, "color", tk::Color(kPrimary));
    _result.list.items.emplace_back(std::move(draw));
  }

  void paintCircle(const tk::RenderNode& node, const tk::Rect& rect) {
    const auto size = std::min(rect.width, rect.height);
    const tk::Rect square{rect.left + (rect.width - size) / 2, rect.top + (rect.height - size) / 2, size, size};
    const auto opacity = number(node.props, "opacity", 1.0);
    if (const auto fill = node.props.find("fill"); fill != node.props.end()) {
      if (auto colour = colourOf(*fill)) {
        // The node's opacity multiplies the colour's own: a half-transparent fill at opacity 0.5
        // is drawn at 0.25.
        _result.list.items.emplace_back(
            tk::DrawRRect{roundRect(square, size / 2), tk::solid(colour->withOpacity(colour->opacity() * opacity))});
      }
    }
    // Drawn after the fill and so on top of it, and also without any fill. The stroke lies inside
    // the edge, so a thick ring doesn't outgrow the measured size. A ring without a readable
    // colour is left out.
    if (const auto ring = node.props.find("ring"); ring != node.props.end() && ring->is_object()) {
      if (auto colour = colourOf(ring->value("color", Props()))) {
        tk::Stroke stroke;
        stroke.width = number(*ring, "lineWidth", 1);
        stroke.align = tk::StrokeAlign::inside;
        _result.list.items.emplace_back(
            tk::DrawBorder{roundRect(square, size / 2), colour->withOpacity(colour->opacity() * opacity), stroke});
      }
    }
  }

  // A bar is as tall as its fraction of the room it got, never below its
  // minimum, standing on the bottom edge.
  void paintBar(const tk::RenderNode& node, const tk::Rect& rect) {
    const auto fraction = std::clamp(number(node.props, "fraction", 0), 0.0, 1.0);
    // In a rectangle 100 high with a minimum of 4, a fraction of 0.3 gives 30 and a fraction of 0
    // gives 4. The outer limit comes last, so a rectangle only 3 high gets a bar of 3.
    const auto height = std::min(rect.height, std::max(number(node.props, "minHeight", 0), fraction * rect.height));
    const tk::Rect bar{rect.left, rect.bottom() - height, rect.width, height};
    const auto colour = colourProp(node.props, "color", tk::Color(kPrimary));
    _result.list.items.emplace_back(
        tk::DrawRRect{roundRect(bar, number(node.props, "cornerRadius", 0)), tk::solid(colour)});
  }

  const ExtensionLayout::Options& _options;
  ExtensionLayout::Result& _result;
};

}  // namespace extension_layout_detail

ExtensionLayout::ExtensionLayout(Options options) : _options(std::move(options)) {}

ExtensionLayout::Result ExtensionLayout::render(const tk::RenderNode& view, tk::Size size) const {
  Result result;
  extension_layout_detail::Engine engine(_options, result);
  // Measured without a height bound first, so spacers shrink to their minimum and the view reports
  // its natural height. All that follows works with that height.
  if (size.height <= 0) {
    size.height = engine.measure(view, {size.width, extension_layout_detail::kInfinity}).size.height;
  }
  result.list.size = size;
  result.list.devicePixelRatio = 2;
  const tk::Rect bounds{0, 0, size.width, size.height};
  // Clips everything to the view's bounds until the pop at the end.
  result.list.items.emplace_back(tk::PushClip{extension_layout_detail::roundRect(bounds, 0), std::nullopt, true});
  // The view takes the size it asks for within the bounds, centred, as the system places a widget's body.
  const auto measured = engine.measure(view, size).size;
  const auto width = std::min(measured.width, size.width);
  const auto height = std::min(measured.height, size.height);
  // A view 100 wide in a size of 170 starts at (170 - 100) / 2 = 35. One that asks for more than
  // the bounds was cut to them above and starts at 0.
  engine.place(view, {(size.width - width) / 2, (size.height - height) / 2, width, height}, result.root);
  result.list.items.emplace_back(tk::Pop{});
  return result;
}

// The fallbacks here and in styleWeight equal FontSpec's defaults, so a caller gets the font the
// engine itself uses for an unknown style.
double ExtensionLayout::styleSize(std::string_view style) {
  const auto* named = extension_layout_detail::styleNamed(style);
  return named != nullptr ? named->size : 17;
}

int ExtensionLayout::styleWeight(std::string_view style) {
  const auto* named = extension_layout_detail::styleNamed(style);
  return named != nullptr ? named->weight : 400;
}

}  // namespace host
