/*
 * Writes the options of the flex, wrap and stack widgets as JSON props. Flex, Wrap and Stack leave
 * out a value that equals the one tested here, so a missing key stands for that value. Flexible,
 * IndexedStack and Offstage write theirs in full, and Positioned writes just the edges and sizes
 * that are set.
 */
#include "toolkit/ui/widgets/flex.hpp"

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

void Flex::writeProps(Json& p) const {
  const auto& o = options();
  // The values tested here repeat the defaults in FlexOptions. If one changes there, it must
  // change here too, or a missing key would stand for the wrong value.
  if (o.mainAxisAlignment != MainAxisAlignment::start) p["mainAxisAlignment"] = props::name(o.mainAxisAlignment);
  if (o.crossAxisAlignment != CrossAxisAlignment::center) p["crossAxisAlignment"] = props::name(o.crossAxisAlignment);
  if (o.mainAxisSize != MainAxisSize::max) p["mainAxisSize"] = props::name(o.mainAxisSize);
  if (o.spacing != 0) p["spacing"] = props::number(o.spacing);
}

void Flexible::writeProps(Json& p) const {
  p["flex"] = options().flex;
  p["fit"] = props::name(options().fit);
}

// An empty box with a tight fit, so it is forced to fill its share although it has no content.
Flexible Spacer(int flex) { return Flexible({.flex = flex, .fit = FlexFit::tight}, SizedBox::shrink()); }

void Wrap::writeProps(Json& p) const {
  const auto& o = options();
  if (o.direction != Axis::horizontal) p["direction"] = props::name(o.direction);
  if (o.alignment != WrapAlignment::start) p["alignment"] = props::name(o.alignment);
  if (o.spacing != 0) p["spacing"] = props::number(o.spacing);
  if (o.runAlignment != WrapAlignment::start) p["runAlignment"] = props::name(o.runAlignment);
  if (o.runSpacing != 0) p["runSpacing"] = props::number(o.runSpacing);
  if (o.crossAxisAlignment != WrapCrossAlignment::start) p["crossAxisAlignment"] = props::name(o.crossAxisAlignment);
}

void Stack::writeProps(Json& p) const {
  const auto& o = options();
  if (!(o.alignment == Alignment::topLeft())) p["alignment"] = props::alignment(o.alignment);
  if (o.fit != StackFit::loose) p["fit"] = props::name(o.fit);
  if (o.clip != ClipBehavior::hardEdge) p["clip"] = props::name(o.clip);
}

void Positioned::writeProps(Json& p) const {
  const auto& o = options();
  auto put = [&](const char* k, const std::optional<double>& v) {
    // An unset edge differs from 0: `left` 0 pins the child to the edge and is written, unset
    // leaves it free.
    if (v) p[k] = props::number(*v);
  };
  put("left", o.left);
  put("top", o.top);
  put("right", o.right);
  put("bottom", o.bottom);
  put("width", o.width);
  put("height", o.height);
}

void IndexedStack::writeProps(Json& p) const { p["index"] = options(); }

void Offstage::writeProps(Json& p) const { p["offstage"] = options(); }

}  // namespace tk
