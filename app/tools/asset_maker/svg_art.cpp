/*
 * Builds SVG documents as strings from JSON parameters. The public functions work alike: they read
 * the size, collect shapes in `body` and the gradients, masks and clip paths these refer to in
 * `defs`, then join the parts between the tag from open() and a closing one. Order in `body` is
 * paint order, so later pieces cover earlier ones. Colours pass through paint(), which rejects
 * malformed text, and computed coordinates through number(). No state is kept between calls, so a
 * frame depends only on its parameters, its phase and the icon files it reads.
 */
#include "app/tools/asset_maker/svg_art.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <glib.h>
#include "toolkit/base/json.hpp"

namespace quorvel::tools {

namespace {

using Json = nlohmann::json;

// SVG takes a colour and its opacity as separate attributes, so the alpha digits are split off
// here.
struct Paint {
  std::string rgb;  // "#RRGGBB"
  double opacity = 1;
};

// The form is checked before any digits are converted, so stoi only sees hexadecimal pairs. Seven
// characters mean an opaque colour.
Paint paint(const std::string& text) {
  const bool valid = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                     std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(c) != 0; });
  if (!valid) throw std::runtime_error("not a colour: \"" + text + "\"");
  Paint result{text.substr(0, 7), 1};
  // The last two digits are the alpha: "#00000080" gives 128 / 255, about 0.502.
  if (text.size() == 9) result.opacity = std::stoi(text.substr(7, 2), nullptr, 16) / 255.0;
  return result;
}

// Prints at most four decimals in plain notation, without trailing zeros: 12.5 becomes "12.5000"
// and then "12.5".
std::string number(double value) {
  std::ostringstream out;
  out.precision(4);
  out << std::fixed << value;
  std::string text = out.str();
  // Fixed notation with four decimals guarantees a point, which stops the trimming before the
  // whole part: "100.0000" becomes "100." and not "1".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  // A tiny negative value such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
  return text == "-0" ? "0" : text;
}

// Returns attributes with no space around them, so the caller must put one in front. Opaque
// colours get no fill-opacity.
std::string fill(const std::string& colour) {
  const Paint p = paint(colour);
  std::string attributes = "fill=\"" + p.rgb + "\"";
  if (p.opacity < 1) attributes += " fill-opacity=\"" + number(p.opacity) + "\"";
  return attributes;
}

// Makes free text fit for use inside an element, turning "a < b" into "a &lt; b". GLib allocates
// the result, so it must go back through g_free; the return copies it into a string before that
// happens.
std::string escaped(const std::string& text) {
  const std::unique_ptr<gchar, decltype(&g_free)> out{
      g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), g_free};
  return out.get();
}

struct Size {
  double width;
  double height;
};

// "size" is an array of width and height; at() throws if either is missing.
Size sizeOf(const Json& make) {
  const Json& size = make.at("size");
  return {size.at(0).get<double>(), size.at(1).get<double>()};
}

// The viewBox repeats the size, so one drawing unit is one pixel. The element is left open and the
// caller must add the closing tag.
std::string open(Size size) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(size.width) + "\" height=\"" +
         number(size.height) + "\" viewBox=\"0 0 " + number(size.width) + " " + number(size.height) + "\">";
}

// Colours spread evenly along a gradient.
std::string stops(const std::vector<std::string>& colours) {
  std::string out;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Paint p = paint(colours[i]);
    // Three colours land at 0, 0.5 and 1. A single colour is handled apart because the division
    // would be 0 / 0.
    const double offset = colours.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(colours.size() - 1);
    out += "<stop offset=\"" + number(offset) + "\" stop-color=\"" + p.rgb + "\" stop-opacity=\"" + number(p.opacity) +
           "\"/>";
  }
  return out;
}

// The gradient runs from the top left corner to (x2, y2), given as fractions of the filled shape's
// box: (0, 1) is straight down and (1, 1) the diagonal. `extra` is put inside the tag as is, so it
// must start with a space.
std::string linearGradient(const std::string& id, const std::vector<std::string>& colours, double x2, double y2,
                           const std::string& extra = {}) {
  return "<linearGradient id=\"" + id + "\" x1=\"0\" y1=\"0\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) + "\"" +
         extra + ">" + stops(colours) + "</linearGradient>";
}

// A fill: one colour as is, several as a diagonal gradient defined in `defs`.
std::string colourFill(const std::vector<std::string>& colours, const std::string& id, std::string& defs) {
  if (colours.size() == 1) return fill(colours[0]);
  // The returned fill refers to this definition by id, so the caller must output `defs` in the
  // same document and use an id nothing else there has.
  defs += linearGradient(id, colours, 1, 1);
  return "fill=\"url(#" + id + ")\"";
}

// A 24x24 icon file placed in a box, its currentColor replaced by `colour`.
std::string icon(const std::string& file, const std::string& colour, const Json& box) {
  std::ifstream input(file);
  if (!input) throw std::runtime_error("icon not found: " + file);
  std::stringstream buffer;
  buffer << input.rdbuf();
  const std::string text = buffer.str();
  const std::size_t start = text.find("<svg");
  const std::size_t tagEnd = text.find('>', start);
  const std::size_t end = text.rfind("</svg>");
  // Both ends of the root element must be found, in the right order, before the offsets are used
  // below. A missing "<svg" also makes the search for '>' fail, since that starts from npos.
  if (start == std::string::npos || tagEnd == std::string::npos || end == std::string::npos || end < tagEnd) {
    throw std::runtime_error("not an SVG icon: " + file);
  }
  // Keep the root's painting attributes; its size, class and namespace are ours.
  std::string kept;
  const std::string tag = text.substr(start + 4, tagEnd - start - 4);
  std::size_t at = 0;
  // Steps from one '=' to the next: the name is what stands between the last whitespace and the
  // sign, the value what stands between the next two double quotes. From ` fill="none"` it takes
  // fill and none.
  while ((at = tag.find('=', at)) != std::string::npos) {
    std::size_t nameStart = tag.find_last_of(" \n\t", at);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    const std::string name = tag.substr(nameStart, at - nameStart);
    // When no quote follows, npos + 1 wraps to 0, which the check below reports as malformed.
    const std::size_t valueStart = tag.find('"', at) + 1;
    const std::size_t valueEnd = tag.find('"', valueStart);
    if (valueStart == 0 || valueEnd == std::string::npos) throw std::runtime_error("malformed icon: " + file);
    // The viewBox is among the attributes kept, and it is what scales the icon's own units to the
    // box.
    if (name != "width" && name != "height" && name != "class" && name != "xmlns") {
      kept += " " + name + "=\"" + tag.substr(valueStart, valueEnd - valueStart) + "\"";
    }
    // Continuing after the closing quote keeps an '=' inside a value from being read as another
    // attribute.
    at = valueEnd + 1;
  }
  std::string body = text.substr(tagEnd + 1, end - tagEnd - 1);
  // Only the colour digits are used; an alpha pair is accepted but does not reach the icon.
  const std::string rgb = paint(colour).rgb;
  for (std::string* part : {&kept, &body}) {
    // The search restarts from the beginning after each replacement. It ends because "#RRGGBB"
    // cannot contain the word being replaced, whose length is the 12.
    for (std::size_t pos; (pos = part->find("currentColor")) != std::string::npos;) part->replace(pos, 12, rgb);
  }
  // A nested svg element gives the icon its own coordinate system. The box holds x, y, width and
  // height, in that order.
  return "<svg x=\"" + number(box.at(0).get<double>()) + "\" y=\"" + number(box.at(1).get<double>()) + "\" width=\"" +
         number(box.at(2).get<double>()) + "\" height=\"" + number(box.at(3).get<double>()) + "\"" + kept + ">" + body +
         "</svg>";
}

// With the middle anchor, "x" is the centre of the line, while "y" is its baseline and not its
// top. Only "weight" may be left out.
std::string text(const Json& spec) {
  return "<text x=\"" + number(spec.at("x").get<double>()) + "\" y=\"" + number(spec.at("y").get<double>()) +
         "\" font-family=\"Manrope\" font-size=\"" + number(spec.at("size").get<double>()) + "\" font-weight=\"" +
         std::to_string(spec.value("weight", 400)) + "\" " + fill(spec.at("color").get<std::string>()) +
         " text-anchor=\"middle\">" + escaped(spec.at("text").get<std::string>()) + "</text>";
}

// The transform of the icons at one point of the loop, about the first icon's centre.
std::string motion(const Json& make, const ArtFrame& frame, std::string& extra) {
  // Needs at least one glyph; at() throws when the list is missing or empty.
  const Json& box = make.at("glyphs").at(0).at("box");
  const double cx = box.at(0).get<double>() + box.at(2).get<double>() / 2;
  const double cy = box.at(1).get<double>() + box.at(3).get<double>() / 2;
  // A full sine over the loop, so phases 0 and 1 give the same picture and the loop closes without
  // a jump.
  const double wave = std::sin(frame.phase * 2 * std::numbers::pi);
  const std::string kind = make.value("motion", std::string("pulse"));
  if (kind == "pulse") {
    // The scale goes from 1 at phase 0 to 1.12 at phase 0.5 and back to 1 at phase 1.
    const double scale = 1 + 0.12 * (1 - std::cos(frame.phase * 2 * std::numbers::pi)) / 2;
    // Transforms apply from right to left: the centre moves to the origin, the icons are scaled
    // there, then they move back. Scaling alone would push them away from the top left corner.
    return "translate(" + number(cx) + " " + number(cy) + ") scale(" + number(scale) + ") translate(" + number(-cx) +
           " " + number(-cy) + ")";
  }
  // Swings 12 degrees one way at phase 0.25 and 12 the other way at 0.75.
  if (kind == "wobble") return "rotate(" + number(12 * wave) + " " + number(cx) + " " + number(cy) + ")";
  if (kind == "wave") {
    // Sound rings leave the icon and fade as they grow.
    const double size = std::max(box.at(2).get<double>(), box.at(3).get<double>());
    const std::string colour = make.at("glyphs").at(0).at("color").get<std::string>();
    for (int ring = 0; ring < 2; ++ring) {
      // The second ring runs half a loop behind the first: at phase 0.75 it is at 1.25, which
      // wraps to 0.25. A ring starts at radius 0.35 of the icon's longer side with opacity 0.8,
      // and nears 0.55 with opacity 0 just before it wraps, so the restart is hard to see.
      const double t = std::fmod(frame.phase + ring * 0.5, 1.0);
      extra += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(size * (0.35 + 0.2 * t)) +
               "\" fill=\"none\" stroke=\"" + paint(colour).rgb + "\" stroke-width=\"" + number(size * 0.03) +
               "\" stroke-opacity=\"" + number(0.8 * (1 - t)) + "\"/>";
    }
    // The icons themselves stay still here; the movement is all in `extra`.
    return {};
  }
  throw std::runtime_error("unknown motion \"" + kind + "\"");
}

// The bust every portrait is made of, in a 200x240 box.
std::string bust(const Json& make, const std::string& mood) {
  const std::string skin = fill(make.at("skin").get<std::string>());
  const std::string hair = fill(make.at("hair").get<std::string>());
  const int hairStyle = make.value("hairStyle", 0);
  std::string out;
  // Long hair has a back part that must be painted before the shoulders and head so that they
  // cover it. Its front part comes in the switch below.
  if (hairStyle == 1)
    out += "<path d=\"M50 100 C50 36 150 36 150 100 L154 192 C130 204 70 204 46 192 Z\" " + hair + "/>";
  out += "<path d=\"M18 240 C18 190 60 168 100 168 C140 168 182 190 182 240 Z\" " +
         fill(make.at("shirt").get<std::string>()) + "/>";
  // The neck goes over the shirt and under the head, which hides its upper end.
  out += "<rect x=\"86\" y=\"136\" width=\"28\" height=\"40\" rx=\"12\" " + skin + "/>";
  out += "<circle cx=\"55\" cy=\"106\" r=\"9\" " + skin + "/><circle cx=\"145\" cy=\"106\" r=\"9\" " + skin + "/>";
  out += "<ellipse cx=\"100\" cy=\"100\" rx=\"46\" ry=\"52\" " + skin + "/>";
  switch (hairStyle) {
    case 0:
      out +=
          "<path d=\"M53 96 C50 46 84 34 104 36 C134 38 152 58 147 96 C138 74 120 62 100 62 C80 62 64 72 53 96 Z\" " +
          hair + "/>";
      break;
    case 1:
      out += "<path d=\"M54 98 C52 44 148 44 146 98 C128 74 100 70 82 64 C72 76 62 86 54 98 Z\" " + hair + "/>";
      break;
    case 2:
      out += "<circle cx=\"100\" cy=\"36\" r=\"20\" " + hair + "/>";
      out += "<path d=\"M54 94 C54 50 146 50 146 94 C132 70 68 70 54 94 Z\" " + hair + "/>";
      break;
    // Any other number gives curls: nine overlapping circles in the hair colour.
    default:
      for (const auto& [x, y] : std::vector<std::pair<int, int>>{
               {60, 82}, {70, 62}, {88, 50}, {110, 48}, {128, 58}, {140, 78}, {98, 62}, {120, 70}, {78, 72}}) {
        out += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"17\" " + hair + "/>";
      }
  }
  // Thinking moves both eyes up and to the side: the left one goes from (82, 104) to (85, 99).
  const int lookUp = mood == "thinking" ? -5 : 0;
  const int lookAside = mood == "thinking" ? 3 : 0;
  for (int x : {82, 118}) {
    out += "<ellipse cx=\"" + std::to_string(x + lookAside) + "\" cy=\"" + std::to_string(104 + lookUp) +
           "\" rx=\"5\" ry=\"7\" fill=\"#2B2522\"/>";
  }
  out += "<circle cx=\"70\" cy=\"124\" r=\"8\" fill=\"#FF8A8A\" fill-opacity=\"0.35\"/>";
  out += "<circle cx=\"130\" cy=\"124\" r=\"8\" fill=\"#FF8A8A\" fill-opacity=\"0.35\"/>";
  // Ends the element as well, so what is put before it must stop right after the path data's
  // closing quote.
  const std::string line = " fill=\"none\" stroke=\"#6E3A2C\" stroke-width=\"4\" stroke-linecap=\"round\"/>";
  // The inner ends of the brows are higher than the outer ones, and the mouth's control point lies
  // above its ends, which bends it into a frown.
  if (mood == "sad") {
    out += "<path d=\"M72 90 L90 84\"" + line + "<path d=\"M128 90 L110 84\"" + line;
    out += "<path d=\"M88 136 Q100 124 112 136\"" + line;
  } else if (mood == "thinking") {
    out += "<path d=\"M92 130 Q102 127 110 131\"" + line;
    // This ellipse has the same skin colour as the face it overlaps, so the faint outline is what
    // sets it apart.
    out += "<ellipse cx=\"124\" cy=\"152\" rx=\"17\" ry=\"12\" " + skin +
           " stroke=\"#000000\" stroke-opacity=\"0.13\" stroke-width=\"2\"/>";
    // Centre and radius of three bubbles that grow towards the top right corner; the last reaches
    // about x 193 and y 3, still inside the 200x240 box.
    for (const auto& [x, y, r] : std::vector<std::tuple<int, int, int>>{{152, 50, 5}, {166, 34, 7}, {182, 14, 10}}) {
      out += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"" + std::to_string(r) +
             "\" fill=\"#FFFFFF\" stroke=\"#C9C5BF\" stroke-width=\"2\"/>";
    }
  } else {
    // Any mood without a case of its own gets the smile.
    out += "<path d=\"M84 126 Q100 142 116 126\"" + line;
  }
  return out;
}

}  // namespace

std::string SvgArt::illustration(const Json& make, const ArtFrame* frame) {
  const Size size = sizeOf(make);
  std::string defs;
  std::string body;
  const Json& background = make.at("background");
  const std::string shape = background.value("shape", std::string("rounded"));
  // Resolved before the shape is looked at, so "colors" must be present and valid even when the
  // shape is "none".
  const std::string bg = colourFill(background.at("colors").get<std::vector<std::string>>(), "background", defs);
  if (shape == "circle") {
    body += "<circle cx=\"" + number(size.width / 2) + "\" cy=\"" + number(size.height / 2) + "\" r=\"" +
            number(std::min(size.width, size.height) / 2) + "\" " + bg + "/>";
  } else if (shape == "rounded") {
    // Without a radius the corners take a fifth of the shorter side: 20 for a 200x100 picture.
    const double radius = background.value("radius", std::min(size.width, size.height) * 0.2);
    body += "<rect width=\"" + number(size.width) + "\" height=\"" + number(size.height) + "\" rx=\"" + number(radius) +
            "\" " + bg + "/>";
  } else if (shape != "none") {
    throw std::runtime_error("unknown background shape \"" + shape + "\"");
  }
  std::string glyphs;
  for (const Json& glyph : make.value("glyphs", Json::array())) {
    glyphs += icon(glyph.at("file").get<std::string>(), glyph.at("color").get<std::string>(), glyph.at("box"));
  }
  if (frame != nullptr) {
    std::string extra;
    // motion() also fills `extra`, so it has to run before `extra` is added to the body. The rings
    // then lie over the background and under the icons.
    const std::string transform = motion(make, *frame, extra);
    body += extra + "<g transform=\"" + transform + "\">" + glyphs + "</g>";
  } else {
    body += glyphs;
  }
  // Texts are added outside the moving group, so they stay still and on top.
  for (const Json& spec : make.value("texts", Json::array())) body += text(spec);
  return open(size) + "<defs>" + defs + "</defs>" + body + "</svg>";
}

std::string SvgArt::portrait(const Json& make) {
  const Size size = sizeOf(make);
  const std::string style = make.at("style").get<std::string>();
  // Read before the style is examined, so "accent" is required even for the plain busts, which do
  // not use it.
  const std::vector<std::string> accent = make.at("accent").get<std::vector<std::string>>();
  std::string defs;
  std::string body;
  if (style == "normal" || style == "thinking" || style == "sad") {
    // The largest scale at which the 200x240 bust fits. It is centred across and set against the
    // bottom edge, so spare height stays above the head: at 200x300 the scale is 1 and the bust
    // moves down by 60.
    const double scale = std::min(size.width / 200, size.height / 240);
    body += "<g transform=\"translate(" + number((size.width - 200 * scale) / 2) + " " +
            number(size.height - 240 * scale) + ") scale(" + number(scale) + ")\">" + bust(make, style) + "</g>";
    return open(size) + body + "</svg>";
  }
  const double r = std::min(size.width, size.height) / 2;
  const double cx = size.width / 2;
  const double cy = size.height / 2;
  const std::string circle = "cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\"";
  // The clip is a little smaller than the outer circle, so the bust stops short of the rim and
  // leaves 6% of the radius free around it.
  defs += "<clipPath id=\"disc\"><circle " + circle + " r=\"" + number(r * 0.94) + "\"/></clipPath>";
  if (style == "badge") {
    // The smaller accent circle covers this one except for a thin rim in the shirt colour.
    body += "<circle " + circle + " r=\"" + number(r) + "\" " + fill(make.at("shirt").get<std::string>()) + "/>";
    body += "<circle " + circle + " r=\"" + number(r * 0.94) + "\" " + colourFill(accent, "accent", defs) + "/>";
  } else if (style == "circle_gradient") {
    body += "<circle " + circle + " r=\"" + number(r) + "\" " + colourFill(accent, "accent", defs) + "/>";
  } else if (style == "circle_multicolor") {
    // Four quarters in the folder colours.
    const std::vector<std::string> quarters{"#C1A6FF", "#7BE894", "#F8D255", "#97C0FF"};
    for (std::size_t i = 0; i < quarters.size(); ++i) {
      // Angles start at the right and, with y pointing down, grow clockwise, so the first quarter
      // is the lower right one. The arc's last flag, 1, selects the same direction.
      const double a0 = static_cast<double>(i) * std::numbers::pi / 2;
      const double a1 = a0 + std::numbers::pi / 2;
      body += "<path d=\"M" + number(cx) + " " + number(cy) + " L" + number(cx + r * std::cos(a0)) + " " +
              number(cy + r * std::sin(a0)) + " A" + number(r) + " " + number(r) + " 0 0 1 " +
              number(cx + r * std::cos(a1)) + " " + number(cy + r * std::sin(a1)) + " Z\" " + fill(quarters[i]) + "/>";
    }
  } else {
    throw std::runtime_error("unknown portrait style \"" + style + "\"");
  }
  // The bust's 200 units take 200/220 of the diameter. Its middle, x 100, lands on the circle's
  // centre and its y 232 on the circle's lowest point: with r 110 and centre (110, 110) the scale
  // is 1 and the shift is (10, -12).
  const double scale = 2 * r / 220;
  body += "<g clip-path=\"url(#disc)\"><g transform=\"translate(" + number(cx - 100 * scale) + " " +
          number(cy + r - 232 * scale) + ") scale(" + number(scale) + ")\">" + bust(make, "normal") + "</g></g>";
  return open(size) + "<defs>" + defs + "</defs>" + body + "</svg>";
}

std::string SvgArt::folderBackground(const Json& make) {
  const Size size = sizeOf(make);
  const std::vector<std::string> colours = make.at("colors").get<std::vector<std::string>>();
  const bool dark = make.value("dark", false);
  // Both themes keep the folder's light colours (cards write on them in fixed
  // dark text); the dark one is a little deeper, with a coloured glow.
  const std::string glow = dark ? paint(colours.at(0)).rgb : "#FFFFFF";
  const double glowOpacity = dark ? 0.6 : 0.55;
  std::string defs = linearGradient("base", colours, 0, 1);
  // The glow reaches zero opacity at the rim, so the circles filled with it show no edge.
  defs += "<radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"" + glow + "\" stop-opacity=\"" +
          number(glowOpacity) + "\"/><stop offset=\"1\" stop-color=\"" + glow +
          "\" stop-opacity=\"0\"/></radialGradient>";
  std::string body =
      "<rect width=\"" + number(size.width) + "\" height=\"" + number(size.height) + "\" fill=\"url(#base)\"/>";
  if (dark) {
    body += "<rect width=\"" + number(size.width) + "\" height=\"" + number(size.height) +
            "\" fill=\"#000000\" fill-opacity=\"0.12\"/>";
  }
  // Cards stretch this picture as a nine-patch whose centre is (100, 24)-(330, 90)
  // on 686 x 320: the vertical gradient stretches without a seam, and the
  // decoration stays inside the corners, which are never stretched.
  const double h = size.height;
  const double w = size.width;
  // On 686 x 320 this puts the centre at (536, 210), so the circle of radius 100 starts at x 436
  // and y 110, beyond the stretched centre. The glow in the lower left corner ends at x 100, just
  // where that centre begins.
  const double cx = w - 150;
  const double cy = h - 110;
  body += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"100\" fill=\"url(#glow)\"/>";
  body += "<circle cx=\"0\" cy=\"" + number(h) + "\" r=\"100\" fill=\"url(#glow)\"/>";
  for (double ring : {40.0, 70.0, 100.0}) {
    body += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(ring) +
            "\" fill=\"none\" stroke=\"" + glow + "\" stroke-opacity=\"0.3\" stroke-width=\"2\"/>";
  }
  return open(size) + "<defs>" + defs + "</defs>" + body + "</svg>";
}

std::string SvgArt::pattern(const Json& make) {
  const Size size = sizeOf(make);
  const std::string style = make.at("style").get<std::string>();
  const std::vector<std::string> colours = make.at("colors").get<std::vector<std::string>>();
  const std::string whole = "width=\"" + number(size.width) + "\" height=\"" + number(size.height) + "\"";
  std::string defs;
  std::string body;
  if (style == "gradient" || style == "gradient_fade") {
    // Ending at (1, 0.3) makes the colours run mainly across, with a slight slope.
    defs += linearGradient("colours", colours, 1, 0.3);
    defs +=
        "<radialGradient id=\"light\" cx=\"0.5\" cy=\"0\" r=\"0.8\"><stop offset=\"0\" stop-color=\"#FFFFFF\" "
        "stop-opacity=\"0.35\"/><stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/></radialGradient>";
    std::string layers = "<rect " + whole + " fill=\"url(#colours)\"/><rect " + whole + " fill=\"url(#light)\"/>";
    if (style == "gradient_fade") {
      defs +=
          "<linearGradient id=\"fade\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#FFFFFF\"/>"
          "<stop offset=\"1\" stop-color=\"#000000\"/></linearGradient>";
      // A mask shows its content where it is white and hides it where it is black, so this one
      // fades the layers out from top to bottom.
      defs += "<mask id=\"fadeMask\"><rect " + whole + " fill=\"url(#fade)\"/></mask>";
      layers = "<g mask=\"url(#fadeMask)\">" + layers + "</g>";
    }
    body += layers;
  } else if (style == "grid" || style == "grid_radial") {
    const double cell = make.at("cell").get<double>();
    // A tile draws only its top and left edges; its neighbours supply the other two.
    defs += "<pattern id=\"cells\" width=\"" + number(cell) + "\" height=\"" + number(cell) +
            "\" patternUnits=\"userSpaceOnUse\"><path d=\"M" + number(cell) + " 0 L0 0 0 " + number(cell) +
            "\" fill=\"none\" stroke=\"" + paint(colours.at(0)).rgb + "\" stroke-width=\"1.5\"/></pattern>";
    std::string grid = "<rect " + whole + " fill=\"url(#cells)\"/>";
    if (style == "grid_radial") {
      // White in the middle and black at the rim, so the mask leaves the grid visible at the
      // centre and lets it fade outwards.
      defs +=
          "<radialGradient id=\"fade\"><stop offset=\"0\" stop-color=\"#FFFFFF\"/><stop offset=\"1\" "
          "stop-color=\"#000000\"/></radialGradient>";
      defs += "<mask id=\"fadeMask\"><rect " + whole + " fill=\"url(#fade)\"/></mask>";
      grid = "<g mask=\"url(#fadeMask)\">" + grid + "</g>";
    }
    body += grid;
  } else if (style == "waves") {
    // Grey bands the player tints with its colour.
    body += "<rect " + whole + " " + fill(colours.at(0)) + "/>";
    const Paint band = paint(colours.at(1));
    for (int i = 0; i < 5; ++i) {
      // The five bands start at 0.35, 0.48, 0.61, 0.74 and 0.87 of the height.
      const double y = size.height * (0.35 + 0.13 * i);
      const double amplitude = size.height * 0.06;
      std::string d = "M0 " + number(y);
      const int waves = 3;
      for (int k = 0; k < waves; ++k) {
        const double x0 = size.width * k / waves;
        const double x1 = size.width * (k + 1) / waves;
        // The bend changes sides from one segment to the next, which makes the joins smooth, and
        // adding `i` shifts neighbouring bands against each other. A quadratic curve gets halfway
        // to its control point, so the crest is 3% of the height, not 6%.
        d += " Q" + number((x0 + x1) / 2) + " " + number(y + ((k + i) % 2 == 0 ? -amplitude : amplitude)) + " " +
             number(x1) + " " + number(y);
      }
      // The band is closed along the bottom edge, so lower bands lie over the upper ones and the
      // tint builds up downwards.
      d += " L" + number(size.width) + " " + number(size.height) + " L0 " + number(size.height) + " Z";
      body += "<path d=\"" + d + "\" fill=\"" + band.rgb + "\" fill-opacity=\"" + number(0.25 + 0.1 * i) + "\"/>";
    }
  } else {
    throw std::runtime_error("unknown pattern style \"" + style + "\"");
  }
  return open(size) + "<defs>" + defs + "</defs>" + body + "</svg>";
}

std::string SvgArt::logoFrame(const Json& make, double phase) {
  const Size size = sizeOf(make);
  const std::vector<std::string> colours = make.at("colors").get<std::vector<std::string>>();
  const double cx = size.width / 2;
  const double cy = size.height / 2;
  const double r = std::min(size.width, size.height) * 0.32;
  // The ring draws itself in the first half, then the letter grows in.
  const double ring = std::clamp(phase * 2, 0.0, 1.0);
  // The letter starts at phase 0.45, just before the ring closes, and has its full size at 0.85.
  const double letter = std::clamp((phase - 0.45) / 0.4, 0.0, 1.0);
  // Smoothstep: the growth starts and ends gently. A `letter` of 0.25 gives about 0.156, and 0.5
  // gives 0.5.
  const double grow = letter * letter * (3 - 2 * letter);
  const double circumference = 2 * std::numbers::pi * r;
  // The gradient turns by a quarter over the whole run, about the middle of the rectangle it
  // fills.
  std::string defs = linearGradient("back", {colours.at(0), colours.at(1)}, 1, 1,
                                    " gradientTransform=\"rotate(" + number(90 * phase) + " 0.5 0.5)\"");
  std::string body =
      "<rect width=\"" + number(size.width) + "\" height=\"" + number(size.height) + "\" fill=\"url(#back)\"/>";
  // One dash of the drawn length is followed by a gap as long as the circumference, so no second
  // dash can appear. A circle's outline begins at the right; turning it by -90 degrees makes the
  // drawing start at the top.
  body += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(r) +
          "\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"" + number(r * 0.16) +
          "\" stroke-linecap=\"round\" stroke-dasharray=\"" + number(circumference * ring) + " " +
          number(circumference) + "\" transform=\"rotate(-90 " + number(cx) + " " + number(cy) + ")\"/>";
  if (grow > 0) {
    // The group's origin is the ring's centre, so the letter grows from there. Its y is a
    // baseline, which is why it is set below the centre.
    body += "<g transform=\"translate(" + number(cx) + " " + number(cy) + ") scale(" + number(grow) + ")\">";
    body += "<text x=\"0\" y=\"" + number(r * 0.42) + "\" font-family=\"Manrope\" font-weight=\"800\" font-size=\"" +
            number(r * 1.2) + "\" " + fill(colours.at(2)) + " text-anchor=\"middle\">Q</text></g>";
  }
  return open(size) + "<defs>" + defs + "</defs>" + body + "</svg>";
}

}  // namespace quorvel::tools
