/*
 * Turns the options of the box-model widgets into JSON properties. Every writeProps here reads its
 * widget's options and adds keys to the object the caller hands in, mostly through the shared
 * props helpers. Optional values that are unset, and several that still hold their default, are
 * left out, so a reader has to take a missing key as that default. Because the JSON type is
 * ordered, keys come out in the order of the statements, and moving a line changes the output.
 */
#include "toolkit/ui/widgets/box.hpp"

#include "toolkit/ui/painting/props_json.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {
Json num(double v) { return props::number(v); }
}  // namespace

void Box::writeProps(Json& p) const {
  const auto& o = options();
  if (o.width) p["width"] = num(*o.width);
  if (o.height) p["height"] = num(*o.height);
  // The constraints are converted first and tested as JSON, so an empty result leaves no key
  // behind.
  if (auto c = props::constraints(o.constraints); !c.empty()) p["constraints"] = c;
  if (!o.padding.isZero()) p["padding"] = props::insets(o.padding);
  if (!o.margin.isZero()) p["margin"] = props::insets(o.margin);
  if (o.color) p["color"] = props::color(*o.color);
  if (o.gradient) p["gradient"] = props::gradient(*o.gradient);
  if (o.image) p["image"] = props::decorationImage(*o.image);
  if (o.border) p["border"] = props::border(*o.border);
  if (o.dashedOutline) p["dashedOutline"] = props::dashedOutline(*o.dashedOutline);
  if (!o.borderRadius.isZero()) p["borderRadius"] = props::radius(o.borderRadius);
  if (!o.shadows.empty()) p["shadows"] = props::shadows(o.shadows);
  if (o.shape != BoxShape::rectangle) p["shape"] = props::name(o.shape);
  if (o.alignment) p["alignment"] = props::alignment(*o.alignment);
  if (o.clip != ClipBehavior::none) p["clip"] = props::name(o.clip);
}

void SizedBox::writeProps(Json& p) const {
  if (options().width) p["width"] = num(*options().width);
  if (options().height) p["height"] = num(*options().height);
}

// Zero insets are written too, unlike the padding of a Box, which is dropped when zero.
void Padding::writeProps(Json& p) const { p["padding"] = props::insets(options()); }

void Align::writeProps(Json& p) const {
  p["alignment"] = props::alignment(options().alignment);
  if (options().widthFactor) p["widthFactor"] = num(*options().widthFactor);
  if (options().heightFactor) p["heightFactor"] = num(*options().heightFactor);
}

void ConstrainedBox::writeProps(Json& p) const { p["constraints"] = props::constraints(options()); }

void AspectRatio::writeProps(Json& p) const { p["aspectRatio"] = num(options()); }

void FittedBox::writeProps(Json& p) const { p["fit"] = props::name(options()); }

void Opacity::writeProps(Json& p) const { p["opacity"] = num(options()); }

void Transform::writeProps(Json& p) const {
  const auto& o = options();
  if (o.rotation != 0) p["rotation"] = num(o.rotation);
  // Equal scales collapse to one number and unequal ones become a size pair: 2 and 2 give a single
  // 2, while 2 and 1 keep both. A reader must accept either form.
  if (o.scaleX != 1 || o.scaleY != 1) {
    p["scale"] = o.scaleX == o.scaleY ? num(o.scaleX) : props::size({o.scaleX, o.scaleY});
  }
  if (!(o.translation == Offset{})) p["translation"] = props::offset(o.translation);
  if (!(o.origin == Alignment::center())) p["origin"] = props::alignment(o.origin);
}

void FractionalTranslation::writeProps(Json& p) const { p["translation"] = props::offset(options()); }

void Clip::writeProps(Json& p) const {
  switch (options().shape) {
    case ClipShape::rect: p["shape"] = "rect"; break;
    case ClipShape::roundedRect:
      p["shape"] = "roundedRect";
      // Only this shape uses the radius, so a value set beside another shape is not written.
      p["borderRadius"] = props::radius(options().borderRadius);
      break;
    case ClipShape::oval: p["shape"] = "oval"; break;
    case ClipShape::circle: p["shape"] = "circle"; break;
  }
}

void BackdropBlur::writeProps(Json& p) const {
  p["sigma"] = options().sigmaX == options().sigmaY ? num(options().sigmaX)
                                                     : props::size({options().sigmaX, options().sigmaY});
}

void Shimmer::writeProps(Json& p) const {
  p["baseColor"] = props::color(options().baseColor);
  p["highlightColor"] = props::color(options().highlightColor);
  // The cast rounds toward zero, so a fraction of a millisecond is lost.
  p["periodMs"] = std::chrono::duration_cast<std::chrono::milliseconds>(options().period).count();
  if (!options().enabled) p["enabled"] = false;
}

}  // namespace tk
