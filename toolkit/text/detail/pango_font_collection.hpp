#pragma once

// Pango and fontconfig behind FontCollection: for tk_text's sources and raster code only.

#include <memory>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "toolkit/text/detail/lru_cache.hpp"
#include "toolkit/text/font_collection.hpp"

namespace tk::detail {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct PangoAttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoAttrListUnref>;

// The font fields text is shaped with, in pixels after the text scale.
struct ShapedFont {
  std::string family;
  int weight = 400;
  bool italic = false;
  double size = 14;
  double letterSpacing = 0;
  friend bool operator==(const ShapedFont&, const ShapedFont&) = default;
};

// Adds `attribute` (taking it) over [start, end): bytes, PANGO_ATTR_INDEX_TO_TEXT_END for the rest.
void insertAttribute(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end);
// Adds the attributes of `font` over [start, end).
void insertFontAttributes(PangoAttrList* list, const ShapedFont& font, guint start, guint end);

// The collection of the app: a private fontconfig configuration (the system's,
// with the app's families taken only from the app's files, and colour emoji
// right after them) under one Pango font map. Its objects belong to the thread
// that uses the collection (the UI thread); nothing here locks.
class PangoFontCollection final : public FontCollection {
 public:
  explicit PangoFontCollection(std::vector<FontFace> faces);
  ~PangoFontCollection() override;
  PangoFontCollection(const PangoFontCollection&) = delete;
  PangoFontCollection& operator=(const PangoFontCollection&) = delete;

  const std::vector<FontFace>& faces() const override { return _faces; }

  // Paragraphs are shaped in this context (identity matrix, unhinted metrics).
  PangoContext* measuringContext() const { return _measuring.get(); }
  // A one-line layout of `font` for drawing `text` on `cr`: the same options as
  // measuring, the matrix of `cr`. Kept for the next frames.
  PangoLayout* drawingLayout(cairo_t* cr, const std::string& text, const ShapedFont& font) const;

 private:
  struct RunKey {
    std::string text;
    ShapedFont font;
    friend bool operator==(const RunKey&, const RunKey&) = default;
  };
  struct RunKeyHash {
    std::size_t operator()(const RunKey& key) const;
  };
  struct FcConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  };

  std::vector<FontFace> _faces;
  std::unique_ptr<FcConfig, FcConfigRelease> _config;
  GObjectPtr<PangoFontMap> _fontMap;
  GObjectPtr<PangoContext> _measuring;
  GObjectPtr<PangoContext> _drawing;
  mutable LruCache<RunKey, GObjectPtr<PangoLayout>, RunKeyHash> _runLayouts{512};
};

// The Pango collection behind `fonts`; throws std::invalid_argument for another kind.
const PangoFontCollection& pangoFonts(const FontCollection& fonts);

}  // namespace tk::detail
