#pragma once

#include <string_view>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/painting/text_style.hpp"

// How painting values are written into render-node properties: colours as
// 0xAARRGGBB integers, insets and radii as objects, offsets and sizes as pairs.
namespace tk::props {

using Json = nlohmann::ordered_json;

// Whole numbers as integers, so dumps read "16" rather than "16.0".
Json number(double v);
Json color(Color c);
Json offset(Offset o);
Json size(Size s);
Json insets(const EdgeInsets& e);
Json alignment(Alignment a);
Json radius(const BorderRadius& r);
Json border(const Border& b);
Json dashedOutline(const DashedOutline& d);
Json shadows(const std::vector<BoxShadow>& s);
Json textShadows(const std::vector<Shadow>& s);
Json gradient(const LinearGradient& g);
Json decorationImage(const DecorationImage& i);
Json constraints(const BoxConstraints& c);
Json textStyle(const TextStyle& s);

std::string_view name(MainAxisAlignment v);
std::string_view name(CrossAxisAlignment v);
std::string_view name(MainAxisSize v);
std::string_view name(BoxFit v);
std::string_view name(StackFit v);
std::string_view name(FlexFit v);
std::string_view name(WrapAlignment v);
std::string_view name(WrapCrossAlignment v);
std::string_view name(ClipBehavior v);
std::string_view name(TextAlign v);
std::string_view name(TextOverflow v);
std::string_view name(TextDecoration v);
std::string_view name(Axis v);
std::string_view name(BoxShape v);
std::string_view name(TileMode v);

// Writes `value` under `key` only when it differs from `fallback`, so that
// dumps show what a primitive sets and nothing else.
template <class T, class F>
void setIf(Json& out, const char* key, const T& value, const T& fallback, F&& write) {
  if (!(value == fallback)) out[key] = write(value);
}

}  // namespace tk::props
