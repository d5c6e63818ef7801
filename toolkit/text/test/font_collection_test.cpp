/*
 * Checks how a font collection is built from a JSON manifest or a list of faces, and which face a
 * layout then picks from it. The fixture gives a test its own temporary folder, where it can write
 * a manifest and copy the app's real font files under new names. Which face was picked is judged
 * by laying out one string with two collections: equal widths stand for the same face, different
 * widths for different ones. Failures are checked by exception type and by a part of the message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/test/fonts_fixture.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"

namespace {

namespace fs = std::filesystem;

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The value is never read. The initialiser is there for its call, which runs during static
// initialisation, before the tests start.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

class FontCollectionTest : public tk::testing::AppFontsTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns from that function alone, so the folder below is
    // still created. GoogleTest then skips the test body but still runs TearDown, which removes
    // the folder.
    AppFontsTest::SetUp();
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("tk_text_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The path is the same on every call and the file is overwritten, so a path returned earlier in
  // a test refers to the newest manifest. The temporary stream closes at the end of its statement,
  // so the text is on disk before the path is returned.
  fs::path writeManifest(const std::string& json) const {
    const fs::path path = folder / "font_manifest.json";
    std::ofstream(path) << json;
    return path;
  }

  // The first face with this weight wins, whatever its family.
  fs::path appFile(int weight) const {
    for (const tk::FontFace& face : fonts()->faces()) {
      if (face.weight == weight) return face.file;
    }
    throw std::logic_error("no face of that weight");
  }

  // Builds a new measurer for the given collection, so no layout is carried over from another one.
  // The unbounded width keeps the string on one line, which makes the result its natural width.
  double widthWith(const std::shared_ptr<tk::FontCollection>& collection, const std::string& family, int weight) const {
    tk::PangoTextMeasurer measurer(collection);
    return measurer
        .layout(request("Hello Quorvel", kUnbounded, {.fontFamily = family, .fontSize = 20, .fontWeight = weight}))
        ->size.width;
  }

  fs::path folder;
};

TEST_F(FontCollectionTest, TheAppManifestListsManropeFromThreeHundredToEightHundred) {
  std::set<int> weights;
  for (const tk::FontFace& face : fonts()->faces()) {
    EXPECT_FALSE(face.italic);
    EXPECT_TRUE(face.file.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(face.file)) << face.file;
    // Beside Manrope, the monospaced face code blocks use.
    if (face.family == "Manrope") {
      weights.insert(face.weight);
    } else {
      EXPECT_EQ(face.family, "Menlo");
    }
  }
  // The sets must match exactly, so a weight added to the manifest or dropped from it fails here.
  EXPECT_EQ(weights, (std::set<int>{200, 300, 400, 500, 600, 700, 800}));
  // Each weight is its own face: wider as it gets heavier.
  EXPECT_LT(widthWith(fonts(), "Manrope", 200), widthWith(fonts(), "Manrope", 400));
  EXPECT_LT(widthWith(fonts(), "Manrope", 400), widthWith(fonts(), "Manrope", 800));
}

TEST_F(FontCollectionTest, MissingFilesAreClearErrors) {
  const fs::path absent = folder / "absent.json";
  EXPECT_THAT([&] { tk::FontCollection::fromManifest(absent); },
              ::testing::ThrowsMessage<std::runtime_error>(
                  ::testing::HasSubstr("font manifest not found: " + absent.string())));

  // The manifest exists but brand.ttf is never created. The message has to name both the manifest
  // and the full path that the relative name was resolved to.
  const fs::path manifest = writeManifest(R"({"fonts": [{"family": "Brand", "weight": 700, "file": "brand.ttf"}]})");
  EXPECT_THAT([&] { tk::FontCollection::fromManifest(manifest); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::AllOf(
                  ::testing::HasSubstr(manifest.string()), ::testing::HasSubstr((folder / "brand.ttf").string()))));

  // The JSON stops in the middle of an entry. It replaces the file that `manifest` already points
  // to.
  writeManifest(R"({"fonts": [{"family": "Brand", "file": )");
  EXPECT_THAT([&] { tk::FontCollection::fromManifest(manifest); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("is not valid")));
  writeManifest(R"({"fonts": [{"family": "Brand", "style": "oblique", "file": "a.ttf"}]})");
  EXPECT_THAT([&] { tk::FontCollection::fromManifest(manifest); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("oblique")));
}

TEST_F(FontCollectionTest, RelativeFilesAreFoundBesideTheManifest) {
  fs::create_directories(folder / "files");
  fs::copy_file(appFile(700), folder / "files" / "Brand-Bold.ttf");
  const auto brand = tk::FontCollection::fromManifest(writeManifest(
      R"({"fonts": [{"family": "Brand", "weight": 700, "style": "normal", "file": "files/Brand-Bold.ttf"}]})"));
  ASSERT_EQ(brand->faces().size(), 1U);
  // The relative name is joined to the manifest's folder, not to the working directory.
  EXPECT_EQ(brand->faces()[0].file, folder / "files" / "Brand-Bold.ttf");
  // The copied file must measure like the original, although it is now asked for by another family
  // name.
  EXPECT_DOUBLE_EQ(widthWith(brand, "Brand", 700), widthWith(fonts(), "Manrope", 700));
}

TEST_F(FontCollectionTest, BundleAssetsAreReadUnderTheAssetRootAndLeftOutWithoutOne) {
  fs::create_directories(folder / "bundle" / "fonts");
  fs::copy_file(appFile(800), folder / "bundle" / "fonts" / "Brand-Heavy.ttf");
  // An absolute path, so this entry needs no copy in the test's folder.
  const std::string manrope = appFile(400).string();
  const fs::path manifest =
      writeManifest(R"({"fonts": [{"family": "Manrope", "weight": 400, "file": ")" + manrope +
                    R"("}, {"family": "Brand", "weight": 800, "asset": "fonts/Brand-Heavy.ttf"}]})");

  const auto staged = tk::FontCollection::fromManifest(manifest, folder / "bundle");
  ASSERT_EQ(staged->faces().size(), 2U);
  EXPECT_EQ(staged->faces()[1].file, folder / "bundle" / "fonts" / "Brand-Heavy.ttf");
  EXPECT_DOUBLE_EQ(widthWith(staged, "Brand", 800), widthWith(fonts(), "Manrope", 800));

  // With no asset root the "asset" entry is skipped without an error, and the "file" entry stays.
  const auto withoutBundle = tk::FontCollection::fromManifest(manifest);
  ASSERT_EQ(withoutBundle->faces().size(), 1U);
  EXPECT_EQ(withoutBundle->faces()[0].family, "Manrope");

  // Once a root is given, an asset that isn't under it is an error rather than a skipped entry.
  EXPECT_THAT([&] { tk::FontCollection::fromManifest(manifest, folder / "elsewhere"); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("Brand-Heavy.ttf")));
  // The expected message is about the path itself, not about a file that can't be found.
  for (const std::string asset : {"../fonts/Brand-Heavy.ttf", "/etc/fonts/x.ttf", ""}) {
    writeManifest(R"({"fonts": [{"family": "Brand", "asset": ")" + asset + R"("}]})");
    EXPECT_THAT([&] { tk::FontCollection::fromManifest(manifest, folder / "bundle"); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("not a path inside the bundle")))
        << asset;
  }
}

TEST_F(FontCollectionTest, TheAppsFacesOfAFamilyHideTheSystemsOnes) {
  // The system has every Manrope weight; an app that ships only the bold one gets it for all.
  const auto boldOnly = tk::FontCollection::fromFaces({{.family = "Manrope", .weight = 700, .file = appFile(700)}});
  // A request for weight 400 falls back to the family's one app face, 700, so it is as wide as
  // real bold. The next check shows that it isn't the regular face.
  EXPECT_DOUBLE_EQ(widthWith(boldOnly, "Manrope", 400), widthWith(fonts(), "Manrope", 700));
  EXPECT_NE(widthWith(boldOnly, "Manrope", 400), widthWith(fonts(), "Manrope", 400));

  EXPECT_THAT([&] { tk::FontCollection::fromFaces({{.family = "Brand", .file = folder / "none.ttf"}}); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("none.ttf")));
}

}  // namespace
