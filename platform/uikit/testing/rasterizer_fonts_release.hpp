#pragma once

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <memory>

#include "toolkit/text/testing/fontconfig_release.hpp"

namespace ios::testing {

// For test programs that draw text with the view rasterizer under
// LeakSanitizer: releases Pango's default font map, then fontconfig, after the
// last test. Call once at namespace scope:
//   [[maybe_unused]] const bool fontsReleased = ios::testing::releaseRasterizerFontsAfterTests();
inline bool releaseRasterizerFontsAfterTests() {
  // Environments are torn down in reverse: the font map goes before fontconfig.
  tk::testing::releaseFontconfigAfterTests();
  class DefaultFontMapRelease : public ::testing::Environment {
   public:
    void TearDown() override { pango_cairo_font_map_set_default(nullptr); }
  };
  ::testing::AddGlobalTestEnvironment(std::make_unique<DefaultFontMapRelease>().release());  // gtest owns it
  return true;
}

}  // namespace ios::testing
