/*
 * Gives the app a fontconfig configuration of its own, joining the system's fonts with the faces
 * of its manifest, and a Pango font map that works from it. The constructor goes in a fixed order:
 * check the files, load the system's configuration, load the generated rules, build the list, add
 * the app's files. Two contexts with equal text options come from the map, one for measuring and
 * one for drawing, so both choose the same fonts. Layouts for drawing are cached by text and font,
 * and the destructor releases them before the contexts and the configuration.
 */
#include "toolkit/text/detail/pango_font_collection.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <pango/pangofc-fontmap.h>
#include <glib.h>

#include "toolkit/base/logger.hpp"

namespace tk::detail {

namespace {

constexpr const char* kEmojiFamily = "Noto Color Emoji";
constexpr const char* kEmojiFile = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Family names and paths may hold characters such as an ampersand, which would make the rules
// invalid XML. GLib allocates the escaped copy, so g_free releases it.
std::string xmlEscaped(std::string_view text) {
  const std::unique_ptr<gchar, decltype(&g_free)> out{
      g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), g_free};
  return out.get();
}

// Fontconfig rules: an app file has the family, weight and style its manifest
// gives it; an app family comes only from the app's files (the system's faces
// of that family are rejected); colour emoji rank right after it.
std::string appFontRules(const std::vector<FontFace>& faces, const std::vector<std::string>& files) {
  // A family with several faces appears once here and gets one reject and one emoji rule. The two
  // vectors run in parallel: files[i] is the path of faces[i].
  std::set<std::string> families;
  for (const FontFace& face : faces) families.insert(face.family);
  std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const std::string file = "<test name=\"file\"><string>" + xmlEscaped(files[i]) + "</string></test>";
    // Prepending makes the manifest's family the file's first name and keeps the names stored in
    // the font after it.
    xml += "<match target=\"scan\">" + file + "<edit name=\"family\" mode=\"prepend\" binding=\"same\"><string>" +
           xmlEscaped(faces[i].family) + "</string></edit></match>\n";
    // A variable font's instances keep their own weights.
    xml += "<match target=\"scan\">" + file + "<test name=\"variable\"><bool>false</bool></test>" +
           "<edit name=\"weight\" mode=\"assign\"><int>" + std::to_string(FcWeightFromOpenType(faces[i].weight)) +
           "</int></edit><edit name=\"slant\" mode=\"assign\"><int>" +
           std::to_string(faces[i].italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) + "</int></edit></match>\n";
  }
  // In fontconfig an accept match wins over a reject match. The app's files carry the rejected
  // family too, so without the accept entries the rejection could take them as well.
  xml += "<selectfont>\n";
  for (const std::string& file : files) {
    xml += "<acceptfont><pattern><patelt name=\"file\"><string>" + xmlEscaped(file) +
           "</string></patelt></pattern></acceptfont>\n";
  }
  for (const std::string& family : families) {
    xml += "<rejectfont><pattern><patelt name=\"family\"><string>" + xmlEscaped(family) +
           "</string></patelt></pattern></rejectfont>\n";
  }
  xml += "</selectfont>\n";
  // Strong binding makes the emoji family count as a requested one; a weakly bound family ranks
  // behind the language match.
  for (const std::string& family : families) {
    xml += "<match target=\"pattern\"><test name=\"family\" qual=\"any\"><string>" + xmlEscaped(family) +
           "</string></test><edit name=\"family\" mode=\"append\" binding=\"strong\"><string>" +
           std::string(kEmojiFamily) + "</string></edit></match>\n";
  }
  xml += "</fontconfig>\n";
  return xml;
}

// Lists the configuration's fonts of that family, asking only for their files, since just the
// presence of one matters. A null list counts as none.
bool hasFamily(FcConfig* config, const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* found = FcFontList(config, pattern, objects);
  const bool any = found != nullptr && found->nfont > 0;
  if (found != nullptr) FcFontSetDestroy(found);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return any;
}

// Unhinted metrics and unrounded positions: widths scale with the text scale,
// and drawing on a scaled surface lands where measuring said.
void setTextOptions(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  // Pango keeps its own copy of the options.
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

}  // namespace

// Start and end are byte offsets into the UTF-8 text, with the end exclusive. The list takes
// ownership of the attribute, so the caller must neither free it nor insert it again.
void insertAttribute(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
  attribute->start_index = start;
  attribute->end_index = end;
  pango_attr_list_insert(list, attribute);
}

void insertFontAttributes(PangoAttrList* list, const ShapedFont& font, guint start, guint end) {
  insertAttribute(list, pango_attr_family_new(font.family.c_str()), start, end);
  insertAttribute(list, pango_attr_weight_new(static_cast<PangoWeight>(font.weight)), start, end);
  insertAttribute(list, pango_attr_style_new(font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), start, end);
  // Absolute sizes are in device units, not points, so the font resolution does not scale them.
  // Pango counts 1024 units to one: 14 becomes 14336.
  insertAttribute(list, pango_attr_size_new_absolute(pango_units_from_double(font.size)), start, end);
  if (font.letterSpacing != 0) {
    insertAttribute(list, pango_attr_letter_spacing_new(pango_units_from_double(font.letterSpacing)), start, end);
  }
}

PangoFontCollection::PangoFontCollection(std::vector<FontFace> faces) : _faces(std::move(faces)) {
  std::vector<std::string> files;
  for (const FontFace& face : _faces) {
    std::error_code error;
    // The rules compare paths as text, so each file is brought to one absolute spelling that
    // serves both the rules and the later loading.
    const std::filesystem::path file = std::filesystem::absolute(face.file, error).lexically_normal();
    if (error || !std::filesystem::is_regular_file(file, error)) {
      throw std::runtime_error("font file of " + face.family + " " + std::to_string(face.weight) +
                               " not found: " + face.file.string());
    }
    files.push_back(file.string());
  }

  _config.reset(FcConfigCreate());
  if (!_config) throw std::runtime_error("fontconfig: cannot create a configuration");
  // The system's configuration (fonts.conf, or $FONTCONFIG_FILE): its fonts are the fallback.
  if (!FcConfigParseAndLoad(_config.get(), nullptr, FcTrue)) {
    Log::console("fonts: no system font configuration, only the app's fonts are available");
  }
  // Scan rules act when a file is scanned, so they must be loaded before the list is built and the
  // app's files are added; otherwise those files would keep the family and weight stored in them.
  const std::string rules = appFontRules(_faces, files);
  if (!FcConfigParseAndLoadFromMemory(_config.get(), reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue)) {
    throw std::runtime_error("fontconfig: the app's font rules were refused");
  }
  if (!FcConfigBuildFonts(_config.get())) throw std::runtime_error("fontconfig: cannot build the font list");
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!FcConfigAppFontAddFile(_config.get(), reinterpret_cast<const FcChar8*>(files[i].c_str()))) {
      throw std::runtime_error("not a font file (" + _faces[i].family + "): " + files[i]);
    }
  }
  // The file is added only when the configuration has no font of this family yet. Its absence is
  // no error, unlike that of an app font.
  if (!hasFamily(_config.get(), kEmojiFamily)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(kEmojiFile, error)) {
      FcConfigAppFontAddFile(_config.get(), reinterpret_cast<const FcChar8*>(kEmojiFile));
    }
  }

  _fontMap.reset(pango_cairo_font_map_new());
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(_fontMap.get()), _config.get());
  // The drawing context is adapted to each cairo surface it is used with; a separate one keeps
  // measuring independent of what was drawn last.
  _measuring.reset(pango_font_map_create_context(_fontMap.get()));
  _drawing.reset(pango_font_map_create_context(_fontMap.get()));
  setTextOptions(_measuring.get());
  setTextOptions(_drawing.get());
}

PangoFontCollection::~PangoFontCollection() {
  // Layouts hold a reference to their context and contexts to the font map, so they are let go
  // from the outside in.
  _runLayouts.clear();
  _drawing.reset();
  _measuring.reset();
  // Pango 1.50 keeps its reference to the configuration when the map goes;
  // detaching it first gives that reference back.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(_fontMap.get()), nullptr);
}

// Mixes the fields in order, so equal values in different fields do not simply cancel out. Keys
// that compare equal must hash alike: hash only what equality compares.
std::size_t PangoFontCollection::RunKeyHash::operator()(const RunKey& key) const {
  std::size_t seed = std::hash<std::string>{}(key.text);
  for (std::size_t value : {std::hash<std::string>{}(key.font.family), static_cast<std::size_t>(key.font.weight),
                            static_cast<std::size_t>(key.font.italic), std::hash<double>{}(key.font.size),
                            std::hash<double>{}(key.font.letterSpacing)}) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}

PangoLayout* PangoFontCollection::drawingLayout(cairo_t* cr, const std::string& text, const ShapedFont& font) const {
  // Comes before the lookup because a cached layout shares this context and must follow the
  // present transform and surface as well.
  pango_cairo_update_context(cr, _drawing.get());
  RunKey key{text, font};
  if (GObjectPtr<PangoLayout>* cached = _runLayouts.find(key)) return cached->get();
  GObjectPtr<PangoLayout> layout(pango_layout_new(_drawing.get()));
  // The length is in bytes, as Pango expects for UTF-8.
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  PangoAttrListPtr attributes(pango_attr_list_new());
  insertFontAttributes(attributes.get(), font, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
  pango_layout_set_attributes(layout.get(), attributes.get());
  // Keeps line breaks in the text from starting new paragraphs, so the run stays one.
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  // The cache owns the layout, and the returned pointer is good only until the entry is evicted,
  // which a later call may do. The new entry itself stays: it is the most recent and the cache
  // holds at least one.
  return _runLayouts.put(std::move(key), std::move(layout)).get();
}

// Throws rather than returning null, so callers can use the result at once. It is the same object
// as the argument and lives no longer.
const PangoFontCollection& pangoFonts(const FontCollection& fonts) {
  const auto* pango = dynamic_cast<const PangoFontCollection*>(&fonts);
  if (pango == nullptr)
    throw std::invalid_argument("this font collection was not made by FontCollection::fromManifest/fromFaces");
  return *pango;
}

}  // namespace tk::detail
