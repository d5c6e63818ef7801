// Every gallery entry builds, lays out and paints in both themes, with the
// app's fonts, without an error or a layout fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/gallery/gallery_frame.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"

namespace quorvel::gallery_entries_test {

using tk::testing::WidgetTester;

// Namespace-scope initialisers run at start-up, before the tests, which makes this a place to
// register the call. Its result is not needed, hence maybe_unused.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

TEST(GalleryEntries, NamesAreComponentSlashStateAndUnique) {
  std::set<std::string> seen;
  for (const auto& entry : gallery::allEntries()) {
    // Exactly one slash with text on both sides: "a/b" passes, while "ab", "/b", "a/" and "a/b/c"
    // fail. The test for npos comes first, so the additions never start from it.
    const auto slash = entry.name.find('/');
    EXPECT_TRUE(slash != std::string::npos && slash > 0 && slash + 1 < entry.name.size() &&
                entry.name.find('/', slash + 1) == std::string::npos)
        << entry.name;
    // insert() reports false when the name is already in the set.
    EXPECT_TRUE(seen.insert(entry.name).second) << "twice: " << entry.name;
  }
  // An empty list would pass the loop without a single check.
  EXPECT_FALSE(seen.empty());
}

class GalleryEntriesThemes : public ::testing::TestWithParam<tk::Brightness> {};

TEST_P(GalleryEntriesThemes, EveryEntryShowsWithoutErrorOrLayoutFault) {
  const char* manifest = std::getenv("QUORVEL_FONT_MANIFEST");
  ASSERT_NE(manifest, nullptr) << "QUORVEL_FONT_MANIFEST is set by CTest";
  // The handwriting face comes with the staged bundle, when the run has one.
  const char* assets = std::getenv("QUORVEL_ASSET_ROOT");
  // Built once and shared, so the fonts are not loaded again for each entry.
  const auto measurer = std::make_shared<tk::PangoTextMeasurer>(
      tk::FontCollection::fromManifest(manifest, assets != nullptr ? assets : ""));
  // The real French texts, whose lengths are what the layouts must hold.
  const char* translations = std::getenv("QUORVEL_TRANSLATIONS_DIR");
  ASSERT_NE(translations, nullptr) << "QUORVEL_TRANSLATIONS_DIR is set by CTest";
  const auto files = std::make_shared<tk::TranslationFileLoader>(translations);
  for (const auto& entry : gallery::allEntries()) {
    SCOPED_TRACE(entry.name);
    // A fresh capture per entry ties a logged fault to the entry in the trace.
    tk::Log::ScopedCapture log;
    WidgetTester tester;
    // Has to come before the first pump, or the entry would be laid out with other text measures.
    tester.binding().pipeline().setTextMeasurer(measurer);
    auto l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")}, files,
        std::make_shared<tk::InMemoryPreferencesStore>());
    // The returned future is dropped, and idle() runs the pending work, so the texts are there
    // before the frame is built.
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
    ASSERT_EQ(l10n->tr("days_mon").empty(), false);
    tester.pumpWidget(gallery::galleryFrame(entry, GetParam(), l10n));
    // Half a second passes so that faults appearing after the first frame are caught too.
    tester.pump(std::chrono::milliseconds(500));
    EXPECT_EQ(tester.takeException(), nullptr);
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the tag.
    for (const auto& line : log.lines()) EXPECT_EQ(line.rfind("[layout]", 0), std::string::npos) << line;
    // Takes the entry down while the localizations, which go out of scope before the tester, are
    // still held here.
    tester.pumpWidget(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, GalleryEntriesThemes, ::testing::Values(tk::Brightness::light, tk::Brightness::dark),
                         [](const auto& info) { return info.param == tk::Brightness::dark ? "dark" : "light"; });

}  // namespace quorvel::gallery_entries_test
