// The staged asset bundle ($QUORVEL_ASSET_ROOT) against assets/asset_sources.json:
// every file is there and decodes as its extension says.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <vips/vips.h>

#include "toolkit/base/json.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Initialising a namespace-scope constant makes the call before main, so it precedes every test.
// Nothing reads the bool, which is why it is marked maybe_unused.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

// Throws on an unset variable instead of returning, since building a std::string from a null
// pointer is undefined. The fixture constructor calls this, so a missing variable fails the test
// before its body starts.
std::string setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is set by CTest");
  return value;
}

// Reads the raw bytes, with no newline translation, because the callers compare binary signatures.
// A file that can't be opened gives an empty string, not an error.
std::string fileText(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::stringstream text;
  text << input.rdbuf();
  return text.str();
}

class StagedAssets : public ::testing::Test {
 protected:
  // libvips has to be initialised before its first image is loaded. This runs once for the suite,
  // while root and sources are rebuilt for each test.
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("quorvel_assets_check"), 0); }

  // An unreadable or malformed source list makes the parse throw here, so no test can pass by
  // looping over nothing.
  StagedAssets()
      : root(setting("QUORVEL_ASSET_ROOT")), sources(Json::parse(fileText(setting("QUORVEL_ASSET_SOURCES")))) {}

  fs::path root;
  Json sources;
};

// Decodes every page's pixels; the page count, or an error. PNG has one page
// and its loader takes no page option.
int vipsPages(const fs::path& path, std::string& error) {
  // With n = -1 the loader takes all pages and stacks them into one tall image, so a single pass
  // over the pixels covers every frame of an animation.
  VipsImage* image = path.extension() == ".png" ? vips_image_new_from_file(path.c_str(), nullptr)
                                                : vips_image_new_from_file(path.c_str(), "n", -1, nullptr);
  double average = 0;
  // Opening an image may read little more than its header. The average is never used: computing it
  // forces the pixels to be decoded, which exposes truncated data. The null test comes first so
  // that vips_avg gets a real image.
  if (image == nullptr || vips_avg(image, &average, nullptr) != 0) {
    error = vips_error_buffer();
    // The error buffer accumulates, so it is emptied after being copied; otherwise the next file's
    // message would repeat this one.
    vips_error_clear();
    if (image != nullptr) g_object_unref(image);
    return 0;
  }
  const int pages = vips_image_get_n_pages(image);
  g_object_unref(image);
  return pages;
}

// Parses the file, then draws it on a 48 by 48 scratch surface. Only the success of both steps is
// judged, not the picture drawn.
bool svgRenders(const fs::path& path, std::string& error) {
  GError* failure = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
  if (handle == nullptr) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
  cairo_t* cairo = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 48, 48};
  const bool rendered = rsvg_handle_render_document(handle, cairo, &viewport, &failure) != FALSE;
  if (!rendered) {
    error = failure->message;
    g_error_free(failure);
  }
  // A failed render falls through to here too, so the context, surface and handle are released on
  // both outcomes.
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return rendered;
}

// ffprobe's view of the first video stream.
Json probeVideo(const fs::path& path) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "stream=codec_name,width,height,nb_read_frames -of json '" +
      path.string() + "'";
  // With pclose as the deleter, each return path closes the pipe and waits for ffprobe to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) out.append(buffer.data(), n);
  // Parsing with exceptions off turns empty or broken output into a discarded value. That is not
  // an object, so the result below is a null Json.
  const Json report = Json::parse(out, nullptr, false);
  return report.is_object() && report.contains("streams") && !report["streams"].empty() ? report["streams"][0] : Json{};
}

TEST_F(StagedAssets, EveryFileDecodesAsItsExtensionSays) {
  // The first bytes each raster format starts with.
  const auto signature = [](const std::string& bytes, const std::string& extension) {
    if (extension == ".png") return bytes.starts_with("\x89PNG");
    if (extension == ".gif") return bytes.starts_with("GIF8");
    // RIFF is a container shared with other formats, so the form name after the four size bytes is
    // compared as well.
    if (extension == ".webp") return bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP";
    return false;
  };
  int checked = 0;
  for (const char* list : {"entries", "dataIcons", "toolkitIcons"}) {
    for (const Json& entry : sources.at(list)) {
      const std::string relative = entry.at("path").get<std::string>();
      SCOPED_TRACE(relative);
      const fs::path path = root / relative;
      // A missing or empty file ends the whole test, while the EXPECT checks further down let the
      // loop go on to the next entry.
      ASSERT_TRUE(fs::is_regular_file(path)) << "not staged";
      ASSERT_GT(fs::file_size(path), 0U);
      const std::string extension = path.extension().string();
      std::string error;
      if (extension == ".svg") {
        EXPECT_TRUE(svgRenders(path, error)) << error;
      } else if (extension == ".png" || extension == ".gif" || extension == ".webp") {
        EXPECT_TRUE(signature(fileText(path), extension)) << "another format inside";
        const int pages = vipsPages(path, error);
        EXPECT_GE(pages, 1) << error;
        // Animations move: more than one frame.
        if (entry.contains("motion") || entry.value(Json::json_pointer("/make/kind"), std::string()) == "animated") {
          // An entry without /make/kind falls back to an empty string and so counts as still
          // unless it has "motion".
          EXPECT_GT(pages, 1);
        }
      } else if (extension == ".json") {
        const Json animation = Json::parse(fileText(path), nullptr, false);
        ASSERT_TRUE(animation.is_object()) << "not JSON";
        EXPECT_GT(animation.value("w", 0.0), 0);
        EXPECT_GT(animation.value("h", 0.0), 0);
        // The defaults make absent keys fail: with neither key present this compares 0 with 0,
        // which is not greater.
        EXPECT_GT(animation.value("op", 0), animation.value("ip", 0));
        EXPECT_FALSE(animation.value("layers", Json::array()).empty());
      } else if (extension == ".mp4") {
        const Json stream = probeVideo(path);
        EXPECT_EQ(stream.value("codec_name", ""), "h264") << stream;
        EXPECT_GT(stream.value("width", 0), 0);
        // ffprobe reports the frame count as a string, hence the conversion. An absent count
        // becomes "0" and fails.
        EXPECT_GT(std::stoi(stream.value("nb_read_frames", "0")), 1);
      } else {
        // An extension with no branch above fails, so a new format can't enter the bundle
        // unchecked.
        ADD_FAILURE() << "no check for " << extension;
      }
      ++checked;
    }
  }
  // A lower bound, so that lists which shrink or turn up empty don't pass unnoticed.
  EXPECT_GE(checked, 239);
}

TEST_F(StagedAssets, FontsAreTrueTypeWithTheLettersOfTheAppLanguages) {
  // en, fr, es, de, nl and it: the letters beyond a-z each writes.
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
      "àâæçéèêëîïôœùûüÿÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸáíñóúÁÍÑÓÚäößÄÖẞìòÌÒ";
  std::vector<FcChar32> codePoints;
  for (const FcChar8* at = reinterpret_cast<const FcChar8*>(letters.data()); *at != 0;) {
    FcChar32 code = 0;
    const int length = FcUtf8ToUcs4(at, &code, 8);
    // A length of 0 would leave the pointer in place and loop forever. Valid letters advance by
    // their UTF-8 size, such as 1 byte for "a" and 2 for "à".
    ASSERT_GT(length, 0);
    codePoints.push_back(code);
    at += length;
  }
  for (const Json& font : sources.at("fonts")) {
    const fs::path path = root / font.at("path").get<std::string>();
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::is_regular_file(path));
    // The explicit length matters: the literal begins with a NUL, so without it the prefix would
    // be empty and match any file.
    EXPECT_TRUE(fileText(path).starts_with(std::string("\x00\x01\x00\x00", 4))) << "not TrueType";
    int faces = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
    ASSERT_NE(pattern, nullptr);
    // The character set belongs to the pattern, so it is not freed separately and must be used
    // before FcPatternDestroy.
    FcCharSet* charset = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset), FcResultMatch);
    std::string lacking;
    for (FcChar32 code : codePoints) {
      // Collects every missing letter as a decimal code point, such as 339 for "œ", so that one
      // failure names them all.
      if (FcCharSetHasChar(charset, code) == FcFalse) lacking += std::to_string(code) + " ";
    }
    EXPECT_EQ(lacking, "");
    FcPatternDestroy(pattern);
  }
}

TEST_F(StagedAssets, TheStagedManifestGivesTheBundledHandwritingFace) {
  const fs::path manifest = root / "lib/domains/shared/assets/fonts/font_manifest.json";
  const auto fonts = tk::FontCollection::fromManifest(manifest, root);
  std::set<std::string> families;
  for (const tk::FontFace& face : fonts->faces()) {
    // The set folds several faces of one family into one entry. The final comparison also proves
    // that the FuzzyBubbles branch ran at least once.
    families.insert(face.family);
    if (face.family == "FuzzyBubbles") {
      EXPECT_EQ(face.weight, 700);
      EXPECT_EQ(face.file, root / "lib/domains/shared/assets/fonts/FuzzyBubbles-Bold.ttf");
    }
  }
  // "Menlo", the code blocks' face, is DejaVu Sans Mono.
  EXPECT_EQ(families, (std::set<std::string>{"Manrope", "FuzzyBubbles", "Menlo"}));
}

}  // namespace
