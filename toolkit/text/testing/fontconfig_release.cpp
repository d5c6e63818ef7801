#include "toolkit/text/testing/fontconfig_release.hpp"

#include <memory>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace tk::testing {

namespace {

class FontconfigRelease : public ::testing::Environment {
 public:
  void TearDown() override {
    // cairo's font caches hold fontconfig patterns.
    cairo_debug_reset_static_data();
    FcFini();
  }
};

}  // namespace

bool releaseFontconfigAfterTests() {
  ::testing::AddGlobalTestEnvironment(std::make_unique<FontconfigRelease>().release());  // gtest owns it
  return true;
}

}  // namespace tk::testing
