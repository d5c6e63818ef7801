#pragma once

namespace tk::testing {

// For test programs that load fonts and run under LeakSanitizer. Fontconfig's
// process-wide configuration, which Pango loads even for collections with a
// configuration of their own, leaves a few bytes unreferenced unless it is
// released: this releases it after the last test. Call it once, at namespace
// scope, before the tests run:
//   [[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();
// Every font collection must be gone by then (fontconfig aborts otherwise).
bool releaseFontconfigAfterTests();

}  // namespace tk::testing
