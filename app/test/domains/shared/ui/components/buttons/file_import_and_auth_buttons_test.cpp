// The document import button over the scripted document picker, the imported
// document row and the sign-in provider row, in both themes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/auth_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/dotted_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/file_import_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/file_imported_button.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "platform/plugins/recording_document_picker.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::file_import_buttons_test {

using platform::plugins::PickedDocument;
using platform::plugins::RecordingDocumentPicker;
using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace find = tk::find;

// The {maxSize} placeholder takes the button's limit in megabytes: with a limit of 10 the message
// reads "Trop lourd : 10 Mo maximum". The tests compare whole sentences, so a change here must be
// repeated in the expected banners.
constexpr const char* kImportTranslations = R"({
  "sheet_creation_doc_error_import": "Import impossible",
  "sheet_creation_doc_error_too_large": "Trop lourd : {maxSize} Mo maximum",
  "signup_unavailable_alert": "Connexion indisponible"
})";

// Keeps one widget tree alive for a whole test and swaps only the button inside it. Tests that
// loop over cases therefore carry state from one case to the next: recorded errors, picker calls,
// haptics and visible banners. Each loop clears that state, waits it out or measures from a
// starting point.
class ActionButtonsTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  testing::AnalyticsTestScope analytics;
  // Declared before tester, so it is destroyed after it: the mounted tree listens to this notifier
  // through a plain pointer and must not outlive it.
  tk::ValueNotifier<tk::WidgetPtr> page{tk::WidgetPtr(tk::SizedBox({}))};
  bool appShown = false;
  WidgetTester tester;
  // Shared with the tree through the provider scope, so a test can script the next answer after
  // the app is already mounted.
  std::shared_ptr<RecordingDocumentPicker> picker = std::make_shared<RecordingDocumentPicker>();
  std::shared_ptr<tk::Localizations> l10n;
  std::vector<std::filesystem::path> picked;

  void SetUp() override {
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", kImportTranslations}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    // The result of init is not waited for here; the idle call that follows lets the pending load
    // run, so the messages are ready before the first button is mounted.
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
  }

  // Gives the expected colours for the theme the current test instance runs in, so that one set of
  // assertions serves both.
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }

  // Shows `button` on a page under a root navigator; later calls swap the
  // page's content, as a rebuild of its parent would.
  void pump(tk::WidgetPtr button) {
    // On the first call this is only the initial content, read when the tree is built. On later
    // calls it notifies the builder below, and the pump that follows draws the change.
    page.setValue(std::move(button));
    if (appShown) {
      tester.pump();
      return;
    }
    appShown = true;
    // The home builder outlives this call, so it captures a pointer to the fixture's notifier and
    // nothing local.
    auto* held = &page;
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<platform::plugins::DocumentPicker>::value(picker)},
        testing::themedTestApp(GetParam(), tk::LocalizationsScope(l10n, tk::Navigator({.home = [held](tk::BuildContext&) {
          // The listening builder sits inside the navigator's page, so a swap rebuilds the page's
          // content while the navigator, the translations and the provider around it stay mounted.
          return tk::WidgetPtr(tk::Scaffold({}, tk::ValueListenableBuilder<tk::WidgetPtr>(
                                                    *held, [](tk::BuildContext&, const tk::WidgetPtr& w) {
                                                      return tk::WidgetPtr(tk::Column({w}));
                                                    })));
        }})))));
  }
  void pumpImport(std::int64_t maxSizeMb = 10) {
    pump(FileImportButton({.text = "Importer un PDF",
                           .maxSizeMb = maxSizeMb,
                           .onFilePicked = [this](std::filesystem::path file) { picked.push_back(std::move(file)); }}));
  }
  // Collects text and type from each banner in the tree, so an empty result means that no banner
  // is showing. The cast holds because the finder matches on that very type.
  std::vector<std::pair<std::string, BannerType>> banners() const {
    std::vector<std::pair<std::string, BannerType>> shown;
    for (auto* element : tester.findAll(find::byType<CustomBanner>())) {
      const auto& o = static_cast<const CustomBanner&>(element->widget()).options();
      shown.emplace_back(o.text, o.type);
    }
    return shown;
  }
};

TEST_P(ActionButtonsTest, ImportLooksLikeADottedAreaWithTheImportIcon) {
  pumpImport();
  const auto& dotted = tester.widget<DottedButton>(find::byType<DottedButton>()).options();
  EXPECT_EQ(dotted.text, "Importer un PDF");
  EXPECT_EQ(dotted.icon, CustomImages::iconImportNew());
  EXPECT_EQ(dotted.iconSize, 16);
  EXPECT_EQ(dotted.padding, tk::EdgeInsets::symmetric(24, 20));
  // A fatal assertion, because the next line dereferences the style.
  ASSERT_TRUE(dotted.textStyle);
  EXPECT_EQ(dotted.textStyle->color, tokens().textLow);
}

// A megabyte is 1024 × 1024 bytes and the limit is inclusive: 10 MB is 10,485,760 bytes, which
// passes, while 10,485,761 is refused. With a limit of 1000 the bound is 1,048,576,000, so
// 900,000,000 bytes pass.
TEST_P(ActionButtonsTest, ImportAcceptsUpToTheLimitInBytesAndExplainsEveryRefusal) {
  struct Case {
    std::string name;
    std::optional<PickedDocument> document;  // none: cancelled
    std::int64_t maxSizeMb = 10;
    bool handedOver = false;
    // A file that is too large or has no local path gives a banner and no recorded error.
    // Cancelling is the reverse: nothing is shown, but "No file picked" is recorded.
    std::vector<std::pair<std::string, BannerType>> banners;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases{
      {"exactly the limit", PickedDocument{"cours.pdf", 10'485'760, "/docs/cours.pdf"}, 10, true, {}, {}},
      {"one byte more", PickedDocument{"cours.pdf", 10'485'761, "/docs/cours.pdf"}, 10, false,
       {{"Trop lourd : 10 Mo maximum", BannerType::error}}, {}},
      {"the coach's large limit", PickedDocument{"livre.pdf", 900'000'000, "/docs/livre.pdf"}, 1000, true, {}, {}},
      {"no local file", PickedDocument{"cloud.pdf", 12, std::nullopt}, 10, false,
       {{"Import impossible", BannerType::error}}, {}},
      {"cancelled", std::nullopt, 10, false, {}, {"No file picked"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lasts for the whole loop, so what the previous case picked or recorded has to be
    // dropped first.
    picked.clear();
    analytics.crash->clear();
    // The answer has to be scripted before the tap, since the tap is what opens the picker.
    if (c.document) {
      picker->answer(*c.document);
    } else {
      picker->cancel();
    }
    pumpImport(c.maxSizeMb);
    tester.tap(find::byType<DottedButton>());
    tester.pump();
    // Calls pile up over the cases, so only the latest is compared; it must ask for PDF files
    // alone.
    EXPECT_EQ(picker->calls.back(), std::vector<std::string>{"pdf"});
    if (c.handedOver) {
      // Both cases that hand a file over carry a path, so the dereference holds.
      EXPECT_THAT(picked, ElementsAre(std::filesystem::path(*c.document->path)));
    } else {
      EXPECT_THAT(picked, IsEmpty());
    }
    EXPECT_EQ(banners(), c.banners);
    EXPECT_EQ(analytics.errors(), c.errors);
    // Without this wait the banner would still be in the tree and be counted in the next case.
    tester.pump(std::chrono::seconds(5));  // the banner goes
  }
}

// Covers two sources of failure that end in the same record, "Error picking file: " followed by
// the exception's message: the picker itself, and the callback that receives the file.
TEST_P(ActionButtonsTest, AFailingPickerIsRecordedAndShowsNothing) {
  picker->fail("chooser crashed");
  pumpImport();
  tester.tap(find::byType<DottedButton>());
  tester.pump();
  EXPECT_THAT(analytics.errors(), ElementsAre("Error picking file: chooser crashed"));
  EXPECT_THAT(picked, IsEmpty());
  EXPECT_THAT(banners(), IsEmpty());

  // A screen whose own handler throws on the file is recorded the same way.
  analytics.crash->clear();
  // Replaces the scripted failure. The document has a path and only 10 bytes, so it passes the
  // checks and reaches the throwing callback.
  picker->answer({"cours.pdf", 10, "/docs/cours.pdf"});
  pump(FileImportButton({.text = "Importer", .maxSizeMb = 10, .onFilePicked = [](std::filesystem::path) {
                           throw std::runtime_error("no room");
                         }}));
  tester.tap(find::byType<DottedButton>());
  tester.pump();
  EXPECT_THAT(analytics.errors(), ElementsAre("Error picking file: no room"));
  // The exception must have been caught on the way, not left for the tester to report.
  EXPECT_EQ(tester.takeException(), nullptr);
}

// The label is the last segment of the path alone, with its space and extension kept.
TEST_P(ActionButtonsTest, ImportedFileShowsItsNameAndATapAnywhereRemovesIt) {
  int removed = 0;
  pump(FileImportedButton({.file = "/var/mobile/Documents/Révisions/chapitre 3.pdf", .onRemove = [&] { ++removed; }}));
  EXPECT_THAT(find::byText("chapitre 3.pdf"), findsOneWidget());
  const auto& text = tester.widget<tk::Text>(find::byText("chapitre 3.pdf"));
  EXPECT_EQ(text.options().maxLines, 2);
  EXPECT_EQ(text.options().overflow, tk::TextOverflow::ellipsis);
  EXPECT_EQ(text.style().color, tokens().layoutSurfaceInvert);
  const auto& card = tester.widget<tk::Box>(find::descendant(find::byType<FileImportedButton>(), find::byType<tk::Box>())).options();
  EXPECT_EQ(card.color, tokens().layoutSurfaceMedium);
  EXPECT_EQ(card.border, tk::Border::all(tokens().borderMedium, 1));
  EXPECT_EQ(card.borderRadius, tk::BorderRadius::circular(16));
  EXPECT_EQ(card.padding, tk::EdgeInsets::all(16));
  // Finds the cross by its asset, so the check does not depend on where it sits in the row.
  const auto& cross = tester.widget<tk::SvgPicture>(find::byWidgetPredicate(
      [](const tk::Widget& w) {
        const auto* svg = dynamic_cast<const tk::SvgPicture*>(&w);
        return svg != nullptr && svg->asset() == CustomImages::iconClose();
      },
      "close icon"));
  EXPECT_EQ(cross.options().options.color, tokens().iconSubtle);

  tester.tap(find::byText("chapitre 3.pdf"));
  // Aims at another point of the row than the file name; a total of 2 shows that this tap removes
  // the file as well.
  tester.tap(find::byType<FileImportedButton>(), tk::Offset{4, 4});
  EXPECT_EQ(removed, 2);
}

// Availability is decided before loading: an unavailable button answers a tap with the info banner
// whether or not it is loading. Only the available, idle button runs the callback and gives a
// haptic.
TEST_P(ActionButtonsTest, AuthButtonTapsByAvailabilityAndLoading) {
  struct Case {
    std::string name;
    bool available, loading;
    int taps;
    std::vector<std::string> haptics;
    bool banner;
  };
  const std::vector<Case> cases{
      {"available", true, false, 1, {"mediumImpact"}, false},
      {"loading", true, true, 0, {}, false},
      {"unavailable", false, false, 0, {}, true},
      // The banner wins over the spinner.
      {"unavailable while loading", false, true, 0, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int taps = 0;
    pump(AuthButton({.icon = CustomImages::iconClose(),
                     .text = "Continuer avec Apple",
                     .isAvailable = c.available,
                     .isLoading = c.loading,
                     .onTap = [&] { ++taps; }}));
    // The haptics log grows over the whole loop, so each case remembers its length and compares
    // only the entries added after it.
    const auto hapticsBefore = tester.haptics().size();
    tester.tap(find::byType<AuthButton>());
    tester.pump();
    EXPECT_EQ(taps, c.taps);
    const auto haptics = tester.haptics();
    EXPECT_EQ(std::vector<std::string>(haptics.begin() + static_cast<std::ptrdiff_t>(hapticsBefore), haptics.end()),
              c.haptics);
    EXPECT_EQ(tester.count(find::byType<CustomBanner>()), c.banner ? 1U : 0U);
    if (c.banner) {
      const auto& banner = tester.widget<CustomBanner>(find::byType<CustomBanner>()).options();
      EXPECT_EQ(banner.text, "Connexion indisponible");
      EXPECT_EQ(banner.type, BannerType::info);
    }
    // Loading shows the spinner alone.
    EXPECT_EQ(tester.count(find::byType<tk::CircularProgressIndicator>()), c.loading ? 1U : 0U);
    EXPECT_EQ(tester.count(find::byText("Continuer avec Apple")), c.loading ? 0U : 1U);
    // Lets the banner expire, otherwise the next case would count it too.
    tester.pump(std::chrono::seconds(5));
  }
}

TEST_P(ActionButtonsTest, AuthButtonLook) {
  for (const bool available : {true, false}) {
    for (const bool tint : {true, false}) {
      SCOPED_TRACE(std::string(available ? "available" : "unavailable") + (tint ? ", tinted" : ""));
      pump(AuthButton({.icon = CustomImages::iconClose(), .text = "Google", .isAvailable = available, .tintIcon = tint}));
      const auto button = find::byType<AuthButton>();
      const auto& box = tester.widget<tk::Box>(find::descendant(button, find::byType<tk::Box>())).options();
      EXPECT_EQ(box.color, tokens().layoutDeep);
      EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(24));
      EXPECT_GE(tester.sizeOf(button).height, 56);
      // Unavailability is shown by fading to 0.1 opacity; the box and label colours checked here
      // stay the same.
      EXPECT_EQ(tester.widget<tk::Opacity>(find::descendant(button, find::byType<tk::Opacity>())).options(),
                available ? 1.0 : 0.1);
      const auto& logo = tester.widget<tk::SvgPicture>(find::descendant(button, find::byType<tk::SvgPicture>()));
      // Without tinting no colour may be passed to the logo at all, which is why the expected
      // value is an empty optional and not some default colour.
      EXPECT_EQ(logo.options().options.color, tint ? std::optional<tk::Color>(tokens().textModerate) : std::nullopt);
      const auto& label = tester.widget<tk::Text>(find::byText("Google")).style();
      EXPECT_EQ(label.color, tokens().textModerate);
      EXPECT_EQ(label.height, 1.3);
    }
  }
}

// Runs each test above once per theme mode and uses themeModeName for the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Themes, ActionButtonsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::file_import_buttons_test
