/*
 * Checks a rendered image against a stored PNG, or rewrites that PNG when the environment asks for
 * it. matchesGolden returns an AssertionResult, so a caller can choose how to fail;
 * expectMatchesGolden wraps it in a non-fatal expectation. When comparing, files are written only
 * if the golden can't be read or the images differ.
 */
#pragma once

// Golden images for test programs (GoogleTest); tk_raster itself does not link gtest.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include "toolkit/paint/image_compare.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace tk::testing {

// Compares `actual` with the PNG at `golden`. With QUORVEL_UPDATE_GOLDENS=1 in
// the environment, writes the golden instead. On a mismatch, `<name>.actual.png`
// and `<name>.diff.png` go to a temporary folder the message names.
inline ::testing::AssertionResult matchesGolden(const RasterImage& actual, const std::filesystem::path& golden,
                                                const ImageCompareOptions& options = {}) {
  namespace fs = std::filesystem;
  // Only the exact value "1" switches to writing. The null test has to come first, as a
  // string_view can't be built from a null pointer.
  if (const char* update = std::getenv("QUORVEL_UPDATE_GOLDENS"); update && std::string_view(update) == "1") {
    // A folder that can't be created needs no report of its own: the write after it fails and
    // gives the error.
    std::error_code ignored;
    fs::create_directories(golden.parent_path(), ignored);
    if (auto written = writePng(actual, golden); !written) return ::testing::AssertionFailure() << written.error();
    return ::testing::AssertionSuccess();
  }
  const std::string name = golden.stem().string();
  // `diff` is null when there was no golden to compare with. Write errors are dropped so that they
  // don't replace the failure being reported.
  auto keepOutputs = [&](const RasterImage* diff) {
    std::error_code ignored;
    const fs::path dir = fs::temp_directory_path(ignored) / "quorvel-goldens";
    fs::create_directories(dir, ignored);
    (void)writePng(actual, dir / (name + ".actual.png"));
    if (diff && !diff->empty()) (void)writePng(*diff, dir / (name + ".diff.png"));
    return dir.string();
  };
  const auto expected = readPng(golden);
  if (!expected) {
    return ::testing::AssertionFailure() << expected.error() << "; the actual image is in " << keepOutputs(nullptr)
                                         << "; QUORVEL_UPDATE_GOLDENS=1 writes the golden";
  }
  const ImageCompareResult result = compareImages(actual, *expected, options);
  if (result.matches) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << golden.filename().string() << ": " << result.describe()
                                       << "; actual and diff images in " << keepOutputs(&result.diff)
                                       << " (QUORVEL_UPDATE_GOLDENS=1 rewrites the golden)";
}

inline void expectMatchesGolden(const RasterImage& actual, const std::filesystem::path& golden,
                                const ImageCompareOptions& options = {}) {
  EXPECT_TRUE(matchesGolden(actual, golden, options));
}

}  // namespace tk::testing
