// The helpers that read the view: form checks, five-language texts, role
// texts, the share anchor, screen widths and the error banner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/contracts/parent_flow_source.hpp"
#include "app/lib/domains/shared/extensions/role_copy.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/models/field.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/utils/logger.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "app/lib/domains/shared/utils/share_util.hpp"
#include "app/lib/domains/shared/utils/translate_util.hpp"
#include "app/lib/domains/shared/utils/validation_utils.hpp"
#include "app/test/domains/shared/utils/utils_view_fixture.hpp"
#include "app/test/support/profile_backend_fixture.hpp"
#include "app/test/support/scripted_profile_backend.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"

namespace quorvel::view_utils_test {
namespace {

using tk::testing::findsOneWidget;
using ValidationUtilsTest = testing::UtilsViewFixture;

// What a check left on its field.
std::optional<std::string> errorOf(const Field& field) { return field.hasError() ? field.errorText() : std::nullopt; }

// Blankness is judged on the trimmed text and has its own message, but the pattern runs on the raw
// text. A leading space therefore fails as invalid, while words after a complete address pass.
TEST_F(ValidationUtilsTest, EmailMustStartWithAnAddress) {
  show();
  const struct {
    const char* email;
    std::optional<std::string> error;
  } cases[] = {
      {"lea@quorvel.test", std::nullopt},
      {"lea@quorvel.test et la suite", std::nullopt},  // matched from the start only
      {"LEA.B+cours@ecole-3.fr", std::nullopt},
      {"a,b@c.fr", std::nullopt},  // +-/ is a range: the comma is in it
      {"", "Saisis ton e-mail"},
      {" \t ", "Saisis ton e-mail"},
      {" lea@quorvel.test", "E-mail invalide"},  // the untrimmed text is matched
      {"lea@quorvel", "E-mail invalide"},
      {"léa@quorvel.test", "E-mail invalide"},
      {"@quorvel.test", "E-mail invalide"},
      {"lea@quorvel.", "E-mail invalide"},
  };
  for (const auto& c : cases) {
    // A new field for each row, so that a message left by an earlier row cannot be mistaken for
    // this one's.
    Field field;
    EXPECT_EQ(ValidationUtils::isValidEmail(page(), c.email, field), !c.error.has_value()) << c.email;
    EXPECT_EQ(errorOf(field), c.error) << c.email;
  }
}

// The blank check comes before the length check: eight spaces are long enough but get the "empty"
// message. Surrounding spaces do count towards the length, so " court " has 7 characters. Three
// emoji and a digit take 13 bytes in UTF-8 and are still too short, which a byte count would miss.
TEST_F(ValidationUtilsTest, PasswordNeedsEightCharactersAfterItIsNotBlank) {
  show();
  const struct {
    const char* password;
    std::optional<std::string> error;
  } cases[] = {
      {"motdepasse", std::nullopt},
      {"12345678", std::nullopt},
      {"é€𝑥12345", std::nullopt},  // 8 characters as the field counts them (𝑥 takes two)
      {"", "Saisis ton mot de passe"},
      {"        ", "Saisis ton mot de passe"},
      {"1234567", "8 caractères minimum"},
      {" court ", "8 caractères minimum"},
      {"🎉🎉🎉1", "8 caractères minimum"},
  };
  for (const auto& c : cases) {
    Field field;
    EXPECT_EQ(ValidationUtils::isValidPassword(page(), c.password, field), !c.error.has_value()) << c.password;
    EXPECT_EQ(errorOf(field), c.error) << c.password;
  }
}

// The checks stop at the first failure. With a short password and an empty confirmation, the
// confirmation field stays without an error. The two texts are compared last, case included, and a
// difference marks both fields.
TEST_F(ValidationUtilsTest, PasswordPairsAreCheckedInOrderOnTheirOwnFields) {
  show();
  const struct {
    const char* name;
    const char* password;
    const char* confirmation;
    std::optional<std::string> passwordError;
    std::optional<std::string> confirmationError;
  } cases[] = {
      {"same", "motdepasse", "motdepasse", std::nullopt, std::nullopt},
      {"password blank", "", "x", "Saisis ton mot de passe", std::nullopt},
      {"password short", "court", "", "8 caractères minimum", std::nullopt},
      {"confirmation blank", "motdepasse", " ", std::nullopt, "Saisis ton mot de passe"},
      {"confirmation short", "motdepasse", "court", std::nullopt, "8 caractères minimum"},
      {"different", "motdepasse", "motdepassE", "Les mots de passe diffèrent", "Les mots de passe diffèrent"},
  };
  for (const auto& c : cases) {
    Field password;
    Field confirmation;
    const bool valid = ValidationUtils::isValidPasswords(page(), c.password, c.confirmation, password, confirmation);
    // The result must agree with the messages: true exactly when neither field is expected to have
    // one.
    EXPECT_EQ(valid, !c.passwordError && !c.confirmationError) << c.name;
    EXPECT_EQ(errorOf(password), c.passwordError) << c.name;
    EXPECT_EQ(errorOf(confirmation), c.confirmationError) << c.name;
  }
}

TEST(TranslateUtilTest, PicksTheSlotOfTheLocaleAndFrenchForAnyOther) {
  // Each slot holds its own language code, so the returned text names the slot that was picked.
  const TranslatedText text("fr", "en", "es", "de", "nl");
  const struct {
    tk::Locale locale;
    const char* expected;
  } cases[] = {
      {tk::Locale("fr", "FR"), "fr"}, {tk::Locale("fr", "CH"), "fr"}, {tk::Locale("en"), "en"},
      {tk::Locale("es"), "es"},       {tk::Locale("de"), "de"},       {tk::Locale("nl"), "nl"},
      {tk::Locale("it"), "fr"},       {tk::Locale("en", "US"), "fr"},  // a country makes it another locale
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateUtil::translateText(text, c.locale), c.expected) << c.locale.toString();

  tk::testing::WidgetTester tester;
  std::string seen;
  // The overload that takes a context finds the locale in the surrounding scope. The builder runs
  // during the pump, so the text is ready right after it.
  tester.pumpWidget(tk::LocaleScope(tk::Locale("nl"), tk::Builder([&](tk::BuildContext& context) -> tk::WidgetPtr {
                                      seen = TranslateUtil::translateText(text, context);
                                      return tk::SizedBox({});
                                    })));
  EXPECT_EQ(seen, "nl");
}

// The onboarding's answer, as its manager will provide it.
class FixedParentFlow final : public ParentFlowSource {
 public:
  explicit FixedParentFlow(bool parent) : _parent(parent) {}
  bool isParentFlow() const override { return _parent; }

 private:
  bool _parent;
};

// Adds a scripted backend to the view, so that a user manager with a loaded profile can be placed
// above the page. Base-class members are constructed before those declared here, which is why the
// tester already exists.
struct RoleCopyTest : testing::UtilsViewFixture {
  // Made after the tester, so that its requests run on the tester's loop.
  testing::ScriptedProfileBackend backend{1};

  // Loads a profile whose row has `role`.
  void loadProfile(const std::string& role) {
    // The role is captured by value because the handler stays installed after this method returns
    // and its reference parameter is gone.
    backend.http->setHandler([role](const platform::HttpRequest& request)
                                 -> std::optional<testing::ScriptedProfileBackend::Http::Answer> {
      using Answer = testing::ScriptedProfileBackend::Http::Answer;
      if (request.url.find("/auth/v1/token") != std::string::npos) {
        // Signs in as user-1, the same id the profile row below is made for.
        return Answer::json(200, {{"access_token", "access"},
                                  {"token_type", "bearer"},
                                  {"expires_in", 3600},
                                  {"refresh_token", "refresh"},
                                  {"user", {{"id", "user-1"}, {"email", "lea@b.test"}, {"is_anonymous", false}}}});
      }
      if (request.url.find("/rest/v1/user_profiles") == std::string::npos) return std::nullopt;
      auto row = testing::profileRow("user-1");
      // Starts from the shared row and overwrites the role alone, so the rows of the test differ
      // in nothing else.
      row["account_role"] = role;
      return Answer::json(200, nlohmann::json::array({row}));
    });
    backend.load(tester.loop());
  }
};

// Either source is enough to make a parent: a parent profile counts even when the onboarding
// answers false, and a parent onboarding counts even over a student profile. With neither source
// in the tree the answer is false.
TEST_F(RoleCopyTest, ParentsReadTheParentVariantWhenItExists) {
  struct Case {
    const char* name;
    std::optional<std::string> profileRole;  // none: no profile loaded
    std::optional<bool> parentFlow;          // none: no onboarding in the tree
    bool parent;
  };
  const Case cases[] = {
      {"no managers", std::nullopt, std::nullopt, false},
      {"student profile", "student", std::nullopt, false},
      {"parent profile", "parent", std::nullopt, true},
      {"parent profile, student flow", "parent", false, true},
      {"no profile, parent flow", std::nullopt, true, true},
      {"student profile, parent flow", "student", true, true},
      {"no profile, student flow", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tk::ProviderEntry> providers;
    if (c.profileRole) {
      // A fatal assertion inside a helper leaves just that helper. This wrapper ends the test too,
      // before a manager without a profile is used.
      ASSERT_NO_FATAL_FAILURE(loadProfile(*c.profileRole));
      providers.push_back(tk::Provide<UserManager>::value(backend.manager));
    }
    if (c.parentFlow) {
      providers.push_back(tk::Provide<ParentFlowSource>::value(std::make_shared<FixedParentFlow>(*c.parentFlow)));
    }
    // Shown after the profile has loaded, so the page finds the finished state. A missing value in
    // the row means the provider is absent from the tree, not present and empty.
    show(std::move(providers));
    EXPECT_EQ(RoleCopy::isParentAccount(page()), c.parent);
    // The parent text comes from the key with "_parent" added, which the fixture's translations
    // hold for this title.
    EXPECT_EQ(RoleCopy::trRole(page(), "sheet_cta_title"), c.parent ? "Crée une fiche pour ton enfant" : "Crée ta fiche");
    // Without a parent variant everyone reads the key's own text.
    EXPECT_EQ(RoleCopy::trRole(page(), "sheet_only_title"), "Tes fiches");
  }
}

using ShareUtilTest = testing::UtilsViewFixture;

TEST_F(ShareUtilTest, AnchorsOnTheLaidOutBoxOrAOnePixelSquareAtTheScreensCentre) {
  tk::BuildContext* button = nullptr;
  // Builds a box of the given size and records the context inside it, which stands for the button
  // that asks to share.
  const auto probe = [&button](double width, double height) {
    return tk::SizedBox({width, height}, tk::Builder([&button](tk::BuildContext& context) -> tk::WidgetPtr {
                          button = &context;
                          return tk::SizedBox::expand();
                        }));
  };
  show({}, tk::Padding(tk::EdgeInsets::only(20, 100), tk::Align({.alignment = tk::Alignment::topLeft()}, probe(120, 40))));
  ASSERT_NE(button, nullptr);
  // The origin is in screen coordinates: the padding supplies 20 and 100, the box 120 by 40.
  EXPECT_EQ(ShareUtil::shareOrigin(*button), (tk::Rect{20, 100, 120, 40}));

  // Nothing to point at: the centre of the 390 × 844 screen.
  show({}, tk::Align({.alignment = tk::Alignment::topLeft()}, probe(0, 0)));
  // The square is centred on the middle point, so half a pixel comes off each coordinate: 390 / 2
  // - 0.5 = 194.5 and 844 / 2 - 0.5 = 421.5.
  EXPECT_EQ(ShareUtil::shareOrigin(*button), (tk::Rect{194.5, 421.5, 1, 1}));

  // Without a screen size, around (0.5, 0.5).
  auto metrics = tester.binding().metrics();
  metrics.size = {0, 0};
  tester.setMetrics(metrics);
  tester.pump();
  // Centring on a zero-sized screen would put the corner at -0.5; centring on (0.5, 0.5) puts it
  // at 0.
  EXPECT_EQ(ShareUtil::shareOrigin(*button), (tk::Rect{0, 0, 1, 1}));
}

// The border itself is large. The row at 673.5 shows that the width is compared unrounded, since
// rounding would lift it to 674.
TEST(ResponsiveUtilTest, LargeWidthStartsAt674LogicalPixels) {
  const struct {
    double width;
    bool large;
  } cases[] = {{390, false}, {673.5, false}, {674, true}, {1024, true}};
  for (const auto& c : cases) {
    tk::testing::WidgetTester tester({.surfaceSize = {c.width, 844}});
    // Left empty until the builder runs, so a builder that was not called fails the comparison for
    // both expected values.
    std::optional<bool> seen;
    tester.pumpWidget(tk::Builder([&](tk::BuildContext& context) -> tk::WidgetPtr {
      seen = ResponsiveUtil::isLargeWidth(context);
      return tk::SizedBox({});
    }));
    EXPECT_EQ(seen, c.large) << c.width;
  }
}

using LoggerTest = testing::UtilsViewFixture;

TEST_F(LoggerTest, ErrorWithBannerShowsAnErrorBanner) {
  show();
  Logger::errorWithBanner(page(), "Oups");
  tester.pump();
  const auto banner = tk::find::byType<CustomBanner>();
  EXPECT_THAT(banner, findsOneWidget());
  // The text alone would also match a banner of another type, so the type is checked on the widget
  // itself.
  EXPECT_EQ(tester.widget<CustomBanner>(banner).options().type, BannerType::error);
  EXPECT_THAT(tk::find::byText("Oups"), findsOneWidget());
  tester.pump(std::chrono::seconds(4));
}

}  // namespace
}  // namespace quorvel::view_utils_test
