/*
 * Builds a private fontconfig configuration, adds the given font files to it and ties a new pango
 * font map to it. The configuration has to be complete before the map uses it, and the destructor
 * undoes the tie before both are released.
 */
#include "platform/pdf/pdf_font_map.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <system_error>

namespace platform::pdf {

// Members are destroyed in reverse order, so the map goes before the configuration it uses.
struct PdfFontMap::Handles {
  struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  };
  struct MapRelease {
    void operator()(PangoFontMap* map) const { g_object_unref(map); }
  };
  std::unique_ptr<FcConfig, ConfigRelease> config;
  std::unique_ptr<PangoFontMap, MapRelease> map;
};

tl::expected<std::shared_ptr<const PdfFontMap>, std::string> PdfFontMap::withFiles(
    const std::vector<std::filesystem::path>& files) {
  // Owns the configuration from the start, so the early error returns below release it.
  auto handles = std::make_unique<Handles>();
  handles->config.reset(FcConfigCreate());
  if (!handles->config) return tl::make_unexpected(std::string("fontconfig: cannot create a configuration"));
  // The system's configuration (fonts.conf, or $FONTCONFIG_FILE) for every
  // other family; a system without one still gets the app's files.
  FcConfigParseAndLoad(handles->config.get(), nullptr, FcFalse);
  if (!FcConfigBuildFonts(handles->config.get())) {
    return tl::make_unexpected(std::string("fontconfig: cannot build the font list"));
  }
  for (const auto& file : files) {
    std::error_code error;
    // With an error code this overload does not throw; a path that cannot be examined is reported
    // as not found.
    if (!std::filesystem::is_regular_file(file, error)) {
      return tl::make_unexpected("font file not found: " + file.string());
    }
    if (!FcConfigAppFontAddFile(handles->config.get(), reinterpret_cast<const FcChar8*>(file.c_str()))) {
      return tl::make_unexpected("not a font file: " + file.string());
    }
  }
  handles->map.reset(pango_cairo_font_map_new());
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(handles->map.get()), handles->config.get());
  return std::shared_ptr<const PdfFontMap>(std::make_shared<PdfFontMap>(std::move(handles)));
}

PdfFontMap::PdfFontMap(std::unique_ptr<Handles> handles) : _handles(std::move(handles)) {}

PdfFontMap::~PdfFontMap() {
  // Pango 1.50 keeps its reference to the configuration when the map goes;
  // detaching it first gives that reference back.
  if (_handles->map) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(_handles->map.get()), nullptr);
}

// The pointer is borrowed: it is valid while this object lives, and callers must not release it.
PangoFontMap* PdfFontMap::pangoMap() const { return _handles->map.get(); }

}  // namespace platform::pdf
