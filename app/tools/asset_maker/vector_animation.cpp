/*
 * Writes small looping vector animations as Lottie JSON. VectorAnimation::make() reads the common
 * settings, then the chosen motif adds its layers, and the result is wrapped in the document's
 * header. A layer is one coloured shape centred on its own origin, moved by a Transform whose
 * properties come from fixed() or keyed(). Layers listed first are drawn on top, so the order of
 * the push_back calls matters. The same parameters give the same output, since the scattered
 * values come from a generator with a fixed start.
 */
#include "app/tools/asset_maker/vector_animation.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"

namespace quorvel::tools {

namespace {

using Json = nlohmann::json;

// Lottie wants channels from 0 to 1: "#FF8000" becomes 1, about 0.502, 0, and an opacity of 1.
// Unlike the SVG colours, the form with alpha digits is refused.
Json rgba(const std::string& hex) {
  if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("not a colour: \"" + hex + "\"");
  const auto channel = [&](int at) { return std::stoi(hex.substr(1 + 2 * at, 2), nullptr, 16) / 255.0; };
  return Json::array({channel(0), channel(1), channel(2), 1});
}

// A property that does not change. The braces become an object because they hold pairs that begin
// with a string.
Json fixed(Json value) { return {{"a", 0}, {"k", std::move(value)}}; }

// Eased keyframes: (frame, value) pairs.
Json keyed(const std::vector<std::pair<int, Json>>& frames) {
  Json keys = Json::array();
  for (const auto& [time, value] : frames) {
    // A keyframe's value has to be an array, so a single number such as 100 is wrapped as [100].
    // Callers must list the frames in rising order.
    Json key = {{"t", time}, {"s", value.is_array() ? value : Json::array({value})}};
    // These two handles make the value leave one key slowly and settle slowly into the next.
    key["i"] = {{"x", {0.4}}, {"y", {1}}};
    key["o"] = {{"x", {0.6}}, {"y", {0}}};
    keys.push_back(std::move(key));
  }
  return {{"a", 1}, {"k", std::move(keys)}};
}

// The defaults leave a shape unchanged, so a motif sets only what it needs. Scale and opacity are
// percentages.
struct Transform {
  Json position = fixed({0, 0});
  Json scale = fixed({100, 100});
  Json rotation = fixed(0);
  Json opacity = fixed(100);
};

Json layer(int index, const std::string& name, Json shape, const std::string& colour, const Transform& transform,
           int frames) {
  // The group's own transform changes nothing; movement comes from the layer's "ks" below. The
  // anchor there is the origin, so shapes turn and scale about their centre.
  Json group = {{"ty", "gr"},
                {"nm", name},
                {"it",
                 {std::move(shape),
                  {{"ty", "fl"}, {"c", fixed(rgba(colour))}, {"o", fixed(100)}},
                  {{"ty", "tr"},
                   {"p", fixed({0, 0})},
                   {"a", fixed({0, 0})},
                   {"s", fixed({100, 100})},
                   {"r", fixed(0)},
                   {"o", fixed(100)}}}}};
  return {{"ddd", 0},
          {"ind", index},
          {"ty", 4},
          {"nm", name},
          {"sr", 1},
          {"ks",
           {{"o", transform.opacity},
            {"r", transform.rotation},
            {"p", transform.position},
            {"a", fixed({0, 0, 0})},
            {"s", transform.scale}}},
          {"ao", 0},
          {"shapes", {std::move(group)}},
          {"ip", 0},
          {"op", frames},
          {"st", 0},
          {"bm", 0}};
}

Json rect(double width, double height, double radius) {
  return {{"ty", "rc"}, {"s", fixed({width, height})}, {"p", fixed({0, 0})}, {"r", fixed(radius)}};
}

Json ellipse(double width, double height) {
  return {{"ty", "el"}, {"s", fixed({width, height})}, {"p", fixed({0, 0})}};
}

// A small deterministic generator, so the same entry always gives the same file.
class Scatter {
 public:
  // The multiplication wraps modulo 2^64, which unsigned arithmetic defines. The upper 53 bits, as
  // many as a double holds exactly, are divided by 2^53, so the result is at least 0 and below 1.
  double next() {
    _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(_state >> 11) / static_cast<double>(1ULL << 53);
  }

 private:
  std::uint64_t _state = 0x9E3779B97F4A7C15ULL;
};

}  // namespace

Json VectorAnimation::make(const Json& make) {
  const double width = make.at("size").at(0).get<double>();
  const double height = make.at("size").at(1).get<double>();
  const int frames = make.at("frames").get<int>();
  const std::vector<std::string> colours = make.at("colors").get<std::vector<std::string>>();
  const std::string motif = make.at("motif").get<std::string>();
  Json layers = Json::array();
  if (motif == "confetti") {
    Scatter scatter;
    for (int i = 0; i < 28; ++i) {
      // The calls to next() are separate statements, so their order is set. Adding, removing or
      // swapping one changes the pieces that follow.
      const double x = width * scatter.next();
      const double drift = width * 0.2 * (scatter.next() - 0.5);
      // Pieces start within the first 30% of the loop: before frame 27 of 90.
      const int start = static_cast<int>(frames * 0.3 * scatter.next());
      Transform t;
      // Ten units outside the picture hide a 10x6 piece completely at both ends, however it is
      // turned.
      t.position = keyed({{start, Json::array({x, -10})}, {frames, Json::array({x + drift, height + 10})}});
      // The cast gives 0, 1 or 2, so a piece makes one to three whole turns.
      t.rotation = keyed({{start, 0}, {frames, 360 * (1 + static_cast<int>(scatter.next() * 3))}});
      layers.push_back(layer(i + 1, "piece " + std::to_string(i + 1), rect(10, 6, 1),
                             colours.at(static_cast<std::size_t>(i) % colours.size()), t, frames));
    }
  } else if (motif == "scroll") {
    // A finger sliding up a track, fading as it goes.
    Transform finger;
    finger.position =
        keyed({{0, Json::array({width / 2, height * 0.75})}, {frames, Json::array({width / 2, height * 0.25})}});
    // Stays fully visible for two thirds of the loop, up to frame 60 of 90, then fades out.
    finger.opacity = keyed({{0, 100}, {frames * 2 / 3, 100}, {frames, 0}});
    Transform track;
    track.position = fixed({width / 2, height / 2});
    track.opacity = fixed(20);
    layers.push_back(layer(1, "finger", ellipse(width * 0.3, width * 0.3), colours.at(0), finger, frames));
    // The corner radius is half the width, which rounds the ends fully. Coming second puts the
    // track under the finger.
    layers.push_back(layer(2, "track", rect(width * 0.34, height * 0.8, width * 0.17), colours.at(0), track, frames));
  } else if (motif == "qr") {
    // A 7x7 code whose modules pop in row by row.
    constexpr std::array<std::uint8_t, 7> rows{0b1110111, 0b1010101, 0b1110111, 0b0001000,
                                               0b1101011, 0b0110110, 0b1011101};
    // Seven modules centred at 1 to 7 cells leave half a cell free on either side.
    const double cell = std::min(width, height) / 8;
    int index = 1;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The leftmost of the seven bits is column 0. The first row, 1110111, skips only column 3.
        if ((rows.at(static_cast<std::size_t>(y)) >> (6 - x) & 1) == 0) continue;
        Transform t;
        t.position = fixed({cell * (x + 1), cell * (y + 1)});
        // The last row starts at 60% of the loop and is done at about 85%: with 60 frames it runs
        // from 36 to 51. Multiplying before the integer division keeps the rows apart in short
        // loops.
        const int start = y * frames / 10;
        t.scale = keyed({{start, Json::array({0, 0})}, {start + frames / 4, Json::array({100, 100})}});
        layers.push_back(layer(index, "module " + std::to_string(index), rect(cell * 0.9, cell * 0.9, cell * 0.15),
                               colours.at(0), t, frames));
        // Counts only the modules drawn, so layer numbers have no gaps.
        ++index;
      }
    }
  } else if (motif == "steps") {
    // Three dots over a card; the current step's dot grows and shrinks.
    const int step = make.at("step").get<int>();
    for (int i = 1; i <= 3; ++i) {
      Transform t;
      t.position = fixed({width * i / 4, height * 0.8});
      if (i == step) {
        // Ends at the size it began with, so the loop has no jump.
        t.scale = keyed(
            {{0, Json::array({100, 100})}, {frames / 2, Json::array({140, 140})}, {frames, Json::array({100, 100})}});
      }
      layers.push_back(
          layer(i, "step " + std::to_string(i), ellipse(18, 18), i == step ? colours.at(0) : colours.at(1), t, frames));
    }
    Transform card;
    card.position = fixed({width / 2, height * 0.4});
    card.opacity = keyed({{0, 0}, {frames / 3, 100}});
    // Added last, so the card lies behind the dots.
    layers.push_back(layer(4, "card", rect(width * 0.7, height * 0.5, 16), colours.at(0), card, frames));
  } else {
    throw std::runtime_error("unknown motif \"" + motif + "\"");
  }
  // The length in seconds is "op" divided by "fr": 60 frames at 30 per second last two seconds.
  return {{"v", "5.7.0"},
          {"fr", make.at("fps").get<int>()},
          {"ip", 0},
          {"op", frames},
          {"w", width},
          {"h", height},
          {"nm", motif},
          {"ddd", 0},
          {"assets", Json::array()},
          {"layers", layers}};
}

}  // namespace quorvel::tools
