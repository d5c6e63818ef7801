#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

// Pango's own declaration, repeated so that this header needs none of pango's.
typedef struct _PangoFontMap PangoFontMap;

namespace platform::pdf {

// The fonts an export's text is shaped with: the system's, plus the app's own
// files under the family names they carry, in a fontconfig configuration and
// pango font map of their own (the process's default map is left as it is).
// Made once per export; used on the thread that made it.
class PdfFontMap {
 public:
  // Fails on a missing file or one fontconfig cannot read as a font.
  static tl::expected<std::shared_ptr<const PdfFontMap>, std::string> withFiles(
      const std::vector<std::filesystem::path>& files);
  ~PdfFontMap();
  PdfFontMap(const PdfFontMap&) = delete;
  PdfFontMap& operator=(const PdfFontMap&) = delete;

  PangoFontMap* pangoMap() const;

 private:
  struct Handles;

 public:
  // Made by `withFiles` only: nobody else can name its argument.
  explicit PdfFontMap(std::unique_ptr<Handles> handles);

 private:
  std::unique_ptr<Handles> _handles;
};

}  // namespace platform::pdf
