#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quorvel::tools {

// Where an animated picture is in its loop, 0 to 1.
struct ArtFrame {
  double phase = 0;
};

// The pictures no package holds, drawn as SVG documents from the parameters of
// their entry in assets/asset_sources.json ("make"); libvips renders them.
// Sizes are in pixels, colours "#RRGGBB" or "#RRGGBBAA".
class SvgArt {
 public:
  SvgArt() = delete;

  // A background shape with icons (whose "file" the stager resolved) and texts.
  // `frame` moves the icons for the "animated" kind ("motion": pulse, wobble, wave).
  static std::string illustration(const nlohmann::json& make, const ArtFrame* frame = nullptr);
  // A coach-like bust ("style": normal, thinking, sad, badge, circle_gradient,
  // circle_multicolor) in the given skin, hair and shirt colours.
  static std::string portrait(const nlohmann::json& make);
  // A folder colour's background: its gradient with soft light, or a dark one.
  static std::string folderBackground(const nlohmann::json& make);
  // "style": gradient, gradient_fade, grid, grid_radial or waves.
  static std::string pattern(const nlohmann::json& make);
  // One frame of the animated logo.
  static std::string logoFrame(const nlohmann::json& make, double phase);
};

}  // namespace quorvel::tools
