/*
 * Gives text tests the app's fonts and a new measurer for each test. If the environment variable
 * is unset the collection stays null, and SetUp then fails the test with a hint before its body
 * can use the fonts.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/text_layout.hpp"

namespace tk::testing {

// The app's fonts (from $QUORVEL_FONT_MANIFEST, which CTest sets), loaded once per suite.
class AppFontsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
    if (manifest == nullptr) return;
    fonts_ = FontCollection::fromManifest(manifest);
  }
  static void TearDownTestSuite() { fonts_.reset(); }

  void SetUp() override {
    ASSERT_NE(fonts_, nullptr) << "set QUORVEL_FONT_MANIFEST to the app's font_manifest.json (CTest does)";
    measurer = std::make_unique<PangoTextMeasurer>(fonts_);
  }

  static TextLayoutRequest request(std::string text, double maxWidth, ResolvedTextStyle style = {}) {
    TextLayoutRequest r;
    r.segments = {{std::move(text), std::move(style)}};
    r.maxWidth = maxWidth;
    return r;
  }

  static const std::shared_ptr<FontCollection>& fonts() { return fonts_; }

  std::unique_ptr<PangoTextMeasurer> measurer;

 private:
  // One pointer for all suites built on this fixture: each suite loads it at its start and drops
  // it at its end.
  static inline std::shared_ptr<FontCollection> fonts_;
};

}  // namespace tk::testing
