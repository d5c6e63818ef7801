// How the kit's text fields look in each state, in both themes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/textfields/base_text_field.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/field_container.hpp"
#include "app/lib/domains/shared/ui/components/textfields/password_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/search_textfield.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::text_fields_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

// The parameter is the theme mode, and tokens() and pump() both read it, so expected colours and
// the rendered theme cannot drift apart. The leading colons of ::testing matter here: inside
// quorvel a plain testing:: finds the app's own quorvel::testing, as in pump() and the
// instantiation below.
class TextFieldLook : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // Pumping again on the same tester updates the living tree instead of starting over, so a field
  // in the same place keeps its state. Some tests below rely on that, and others put another
  // widget in between to break it.
  void pump(WidgetTester& tester, tk::WidgetPtr field) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(field)}))));
  }
  // Returns a snapshot by value: after a further pump it has to be called again to see the new
  // state.
  static nlohmann::ordered_json fieldProps(WidgetTester& tester) {
    return tester.renderNode(find::byType<tk::TextField>()).props;
  }
};

TEST_P(TextFieldLook, ClassicTextfieldStatesPickFillHintBorderAndEndIcon) {
  const auto t = tokens();
  enum class End { none, eye, lock };
  struct Case {
    std::string name;
    ClassicTextfieldOptions options;
    // The border before focus is borderLow in each case, so only its focused colour is listed.
    tk::Color fill, hint, focusedBorder;
    End end;
  };
  // Read-only changes three colours: the fill to layoutDeep, the hint to textLow, and the focused
  // border stays at borderLow. Obscuring alone changes just the end icon, and a given fill
  // replaces the fill but leaves the other read-only colours.
  const std::vector<Case> cases{
      {"editable", {.hintText = "Name"}, t.layoutSurfaceWhite, t.textModerate.withOpacity(0.4), t.layoutSurfaceInvert,
       End::none},
      {"read-only", {.hintText = "Name", .readOnly = true}, t.layoutDeep, t.textLow, t.borderLow, End::lock},
      {"secret", {.hintText = "Code", .obscureText = true}, t.layoutSurfaceWhite, t.textModerate.withOpacity(0.4),
       t.layoutSurfaceInvert, End::eye},
      // A secret stays switchable even when it cannot be edited.
      {"read-only secret", {.hintText = "Code", .obscureText = true, .readOnly = true}, t.layoutDeep, t.textLow,
       t.borderLow, End::eye},
      {"own fill", {.hintText = "Name", .readOnly = true, .fillColor = tk::Color(0xFF123456)}, 0xFF123456, t.textLow,
       t.borderLow, End::lock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the tester so that it is destroyed after it: the options carry only its
    // address.
    tk::TextEditingController controller;
    WidgetTester tester;
    // The table is const, and each pass needs its own controller, hence the copy.
    auto options = c.options;
    options.controller = &controller;
    pump(tester, ClassicTextfield(options));
    auto props = fieldProps(tester);
    EXPECT_EQ(props["fillColor"], c.fill.value);
    EXPECT_EQ(props["hintStyle"]["color"], c.hint.value);
    EXPECT_EQ(props["style"]["color"], t.layoutSurfaceInvert.value);
    EXPECT_EQ(props["cursorColor"], t.layoutSurfaceInvert.value);
    EXPECT_EQ(props["border"], (nlohmann::ordered_json{{"color", t.borderLow.value}, {"width", 1}}));
    EXPECT_EQ(props["borderRadius"], 16);
    // Both icons are counted in each case, so a read-only secret with an eye and a lock side by
    // side would fail.
    EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconEye())), c.end == End::eye ? 1U : 0U);
    EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconLocker())), c.end == End::lock ? 1U : 0U);

    // Focus reaches the props only with the next pump, and props above still holds the unfocused
    // state, so the border is read anew.
    tester.showKeyboard(find::byType<tk::TextField>());
    tester.pump();
    EXPECT_EQ(fieldProps(tester)["border"]["color"], c.focusedBorder.value);
  }
}

TEST_P(TextFieldLook, ClassicTextfieldShowsTheLargerOfMinAndMaxLines) {
  tk::TextEditingController controller;
  WidgetTester tester;
  // Measures the whole field, padding included, and reuses one tester, so each call changes the
  // line limits of the same field.
  auto heightFor = [&](int minLines, int maxLines) {
    pump(tester, ClassicTextfield({.controller = &controller, .minLines = minLines, .maxLines = maxLines}));
    return tester.sizeOf(find::byType<tk::TextField>()).height;
  };
  // The share of the height that does not grow with the lines. Taking it off lets the checks count
  // in multiples of one line, whatever height the font gives it.
  const double padding = 48;
  const double line = heightFor(1, 1) - padding;
  // With a line height of zero the multiples below would compare 0 with 0 and prove nothing.
  ASSERT_GT(line, 0);
  // A minimum of 6 over a maximum of 1 is a contradiction, settled by raising the maximum to 6.
  EXPECT_DOUBLE_EQ(heightFor(6, 1) - padding, 6 * line);
  EXPECT_EQ(fieldProps(tester)["maxLines"], 6);
  EXPECT_DOUBLE_EQ(heightFor(2, 4) - padding, 2 * line);  // an empty field shows its minimum
}

TEST_P(TextFieldLook, ClassicTextfieldLabelSitsSixAboveTheField) {
  tk::TextEditingController controller;
  WidgetTester tester;
  pump(tester, ClassicTextfield({.controller = &controller, .labelText = "First name"}));
  const auto label = tester.rectOf(find::byText("First name"));
  // Distance from the label's lower edge to the field's upper edge, so the label's own height does
  // not enter into it.
  EXPECT_DOUBLE_EQ(tester.rectOf(find::byType<tk::TextField>()).top - label.bottom(), 6);
  auto style = tester.renderNode(find::byText("First name")).props["style"];
  EXPECT_EQ(style["color"], tokens().textModerate.value);
  EXPECT_EQ(style["weight"], 600);
  EXPECT_EQ(style["height"], 1.3);
}

TEST_P(TextFieldLook, EyeSwitchShowsAndHidesTheSecretWhichOtherwiseNeverLeavesAsText) {
  const std::string secret = "hunter2x";
  struct Case {
    std::string name;
    // A builder instead of a finished widget, so that the field is made with the controller of its
    // own loop pass. The password case ignores it, which is why the text is entered through the
    // widget and not set on the controller.
    std::function<tk::WidgetPtr(tk::TextEditingController&)> field;
  };
  const std::vector<Case> cases{
      {"classic",
       [](tk::TextEditingController& c) {
         return ClassicTextfield({.controller = &c, .obscureText = true});
       }},
      {"password",
       [](tk::TextEditingController&) {
         return PasswordTextfield({.labelText = "Password", .iconColor = tk::Color(0xFF00AA00)});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tk::TextEditingController controller;
    WidgetTester tester;
    pump(tester, c.field(controller));
    tester.enterText(find::byType<tk::TextField>(), secret);
    tester.pump();
    // Searches the render tree dump and the serialised display list, since the plain text could
    // sit in either one. Both are taken at the moment of the call, so it has to be called again
    // for a later frame.
    auto leaks = [&] {
      return tester.dumpRenderTree().find(secret) != std::string::npos ||
             tk::toJson(tester.displayList()).dump().find(secret) != std::string::npos;
    };
    EXPECT_FALSE(leaks());
    // One bullet for each of the eight characters of the secret.
    EXPECT_EQ(fieldProps(tester)["text"], "••••••••");
    // The icon follows the current state: the eye while the text is hidden, the crossed one while
    // it shows. Each tap must therefore look for the icon on screen at that moment.
    EXPECT_THAT(find::byIcon(CustomImages::iconEye()), findsOneWidget());
    EXPECT_THAT(find::byIcon(CustomImages::iconEyeOff()), findsNothing());

    tester.tap(find::byIcon(CustomImages::iconEye()));
    tester.pump();
    EXPECT_EQ(fieldProps(tester)["text"], secret);
    EXPECT_THAT(find::byIcon(CustomImages::iconEyeOff()), findsOneWidget());

    tester.tap(find::byIcon(CustomImages::iconEyeOff()));
    tester.pump();
    // Hiding again must also clear the plain text that the previous frame held, not just swap the
    // icon.
    EXPECT_FALSE(leaks());
    EXPECT_THAT(find::byIcon(CustomImages::iconEye()), findsOneWidget());
  }
}

TEST_P(TextFieldLook, PasswordEyeTakesItsTintAndTheFieldStartsHiddenWhenShownAnew) {
  WidgetTester tester;
  auto password = [] { return PasswordTextfield({.labelText = "Password", .iconColor = tk::Color(0xFF00AA00)}); };
  pump(tester, password());
  EXPECT_EQ(tester.renderNode(find::byIcon(CustomImages::iconEye())).props["color"], 0xFF00AA00);
  tester.tap(find::byIcon(CustomImages::iconEye()));
  tester.pump();
  // On a non-const json object, operator[] gives null for a missing key, so this holds whether the
  // prop is absent or null.
  EXPECT_EQ(fieldProps(tester)["obscureText"], nullptr);

  // The box takes the field's place and ends its state. Without it the next pump could update the
  // field already there, which has been switched to visible.
  pump(tester, tk::SizedBox({}));
  pump(tester, password());
  EXPECT_EQ(fieldProps(tester)["obscureText"], true);
}

TEST_P(TextFieldLook, PasswordFieldIsCoveredInSessionRecordings) {
  WidgetTester tester;
  pump(tester, PasswordTextfield({.labelText = "Password"}));
  EXPECT_THAT(find::descendant(find::byType<tk::ReplayMask>(), find::byType<tk::TextField>()), findsOneWidget());
  const auto masks = tk::ReplayMask::rectsInView(*tester.binding().rootElement()->renderObject());
  ASSERT_EQ(masks.size(), 1U);
  // The mask spans the whole widget, label included, and not just the input.
  EXPECT_EQ(masks[0], tester.rectOf(find::byType<PasswordTextfield>()));
  const auto field = tester.rectOf(find::byType<tk::TextField>());
  // Containment is checked edge by edge: the mask starts no later and ends no earlier than the
  // input on both axes.
  EXPECT_LE(masks[0].left, field.left);
  EXPECT_LE(masks[0].top, field.top);
  EXPECT_GE(masks[0].right(), field.right());
  EXPECT_GE(masks[0].bottom(), field.bottom());
}

TEST_P(TextFieldLook, FormFieldErrorPaintsTheBorderRedAndAddsTheGapAndLine) {
  const auto t = tokens();
  struct Case {
    std::string name;
    bool hasError;
    std::optional<std::string> errorText;
    tk::Color border, focusedBorder;
    // A negative value skips the check: with a message the extra height includes a line whose
    // height depends on the font, so its position is tested instead.
    double extraHeight;  // under the field, against the field without error
    bool line;
  };
  const std::vector<Case> cases{
      {"no error", false, "ignored without hasError", t.borderLow, t.layoutSurfaceInvert, 0, false},
      {"error without text", true, std::nullopt, kFieldErrorColor, kFieldErrorColor, 12, false},
      {"error with text", true, "Wrong code", kFieldErrorColor, kFieldErrorColor, -1, true},
  };
  // One tester serves all cases, so the same field moves from plain to error state by updates, as
  // it would while a form is in use.
  WidgetTester tester;
  auto field = [&](bool hasError, std::optional<std::string> errorText) {
    return BaseTextField({.labelText = "Code",
                          .hasError = hasError,
                          .errorText = std::move(errorText),
                          .errorSpacing = 12,
                          .labelColor = tk::Color(0xFF0000AA),
                          .textColor = tk::Color(0xFF00AA00),
                          .hintColor = tk::Color(0xFFAA0000)});
  };
  // The baseline has no error text at all. The first case does pass one, and its difference of 0
  // shows that the ignored text takes up no room.
  pump(tester, field(false, std::nullopt));
  const double plain = tester.sizeOf(find::byType<FieldContainer>()).height;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pump(tester, field(c.hasError, c.errorText));
    EXPECT_EQ(fieldProps(tester)["border"]["color"], c.border.value);
    EXPECT_EQ(fieldProps(tester)["style"]["color"], 0xFF00AA00);
    EXPECT_EQ(fieldProps(tester)["cursorColor"], 0xFF00AA00);
    EXPECT_EQ(tester.renderNode(find::byText("Code")).props["style"]["color"], 0xFF0000AA);
    const double extra = tester.sizeOf(find::byType<FieldContainer>()).height - plain;
    if (c.extraHeight >= 0) EXPECT_DOUBLE_EQ(extra, c.extraHeight);
    // The optional is dereferenced only in this branch, so a case that expects a line must also
    // bring a text.
    if (c.line) {
      // Gap, then 4 more, then the line indented by 10.
      const auto line = tester.rectOf(find::byText(*c.errorText));
      EXPECT_DOUBLE_EQ(line.top - tester.rectOf(find::byType<tk::TextField>()).bottom(), 12 + 4);
      EXPECT_DOUBLE_EQ(line.left - tester.rectOf(find::byType<tk::TextField>()).left, 10);
      EXPECT_EQ(tester.renderNode(find::byText(*c.errorText)).props["style"]["color"], kFieldErrorColor.value);
    } else {
      EXPECT_THAT(find::byText("ignored without hasError"), findsNothing());
    }
    tester.showKeyboard(find::byType<tk::TextField>());
    tester.pump();
    EXPECT_EQ(fieldProps(tester)["border"]["color"], c.focusedBorder.value);
    // The tester is shared, so the done action closes this case's input before the next case pumps
    // its own state.
    tester.testTextInputAction(find::byType<tk::TextField>(), tk::TextInputAction::done);
  }
}

TEST_P(TextFieldLook, FormFieldKeepsTheTextItStartedWith) {
  WidgetTester tester;
  auto field = [](std::string initial) {
    return BaseTextField({.labelText = "E-mail", .initialValue = std::move(initial)});
  };
  pump(tester, field("first@example.com"));
  // The initial value counts only when the field is first built. A later rebuild with another one
  // must not overwrite what the field holds, or typed text would be lost.
  pump(tester, field("second@example.com"));
  EXPECT_EQ(fieldProps(tester)["text"], "first@example.com");
}

TEST_P(TextFieldLook, SearchBarIsABorderlessPillWithItsMagnifier) {
  const auto t = tokens();
  WidgetTester tester;
  pump(tester, SearchTextfield({.hintText = "Search"}));
  auto props = fieldProps(tester);
  EXPECT_EQ(props["fillColor"], t.layoutSurfaceMedium.value);
  EXPECT_EQ(props["borderRadius"], 50);
  EXPECT_EQ(props["border"], nullptr);
  EXPECT_EQ(props["textCapitalization"], "sentences");
  EXPECT_EQ(props["style"]["color"], t.textModerate.value);
  EXPECT_EQ(props["hintStyle"]["color"], t.textLow.value);
  EXPECT_EQ(tester.renderNode(find::byIcon(CustomImages::iconSearch())).props["color"], t.iconNormal.value);
}

// GoogleTest puts the name function's result into the test name, so it must be unique per value
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Themes, TextFieldLook, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::text_fields_test
