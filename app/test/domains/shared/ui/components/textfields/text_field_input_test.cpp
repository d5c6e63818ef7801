// What the kit's text fields report and refuse as the user types.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/textfields/base_text_field.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/password_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/search_textfield.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::text_field_input_test {

using tk::testing::WidgetTester;
namespace find = tk::find;

using Reports = std::vector<std::optional<std::string>>;

// Has no tester of its own: the tests make one per case, so that text and focus from one field
// cannot leak into the next.
class TextFieldInput : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  void pump(WidgetTester& tester, tk::WidgetPtr field) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(field)}))));
  }
  // Reads the text from the rendered field and not from a controller, so it also works for fields
  // that were given none. It expects a single text field on screen.
  static std::string shownText(WidgetTester& tester) {
    return tester.renderNode(find::byType<tk::TextField>()).props["text"].get<std::string>();
  }
};

// The four fields, each reporting its edits into `reports`.
struct Field {
  std::string name;
  // The field keeps references to both arguments, or to the reports alone, so they must outlive
  // it. Only the classic field uses the controller.
  std::function<tk::WidgetPtr(tk::TextEditingController&, Reports&)> make;
};

std::vector<Field> fields() {
  // The two adapters match the two callback types. Through `plain` an empty text is stored as an
  // optional that holds "", which is not equal to the nullopt that `optional` can pass on.
  auto optional = [](Reports& r) { return [&r](const std::optional<std::string>& v) { r.push_back(v); }; };
  auto plain = [](Reports& r) { return [&r](const std::string& v) { r.emplace_back(v); }; };
  return {
      {"ClassicTextfield",
       [plain](tk::TextEditingController& c, Reports& r) {
         return ClassicTextfield({.controller = &c, .onChanged = plain(r)});
       }},
      {"SearchTextfield", [plain](tk::TextEditingController&, Reports& r) { return SearchTextfield({.onChanged = plain(r)}); }},
      {"BaseTextField",
       [optional](tk::TextEditingController&, Reports& r) {
         return BaseTextField({.labelText = "Code", .onChanged = optional(r)});
       }},
      {"PasswordTextfield",
       [optional](tk::TextEditingController&, Reports& r) {
         return PasswordTextfield({.labelText = "Password", .onChanged = optional(r)});
       }},
  };
}

// Entering "ab" is one edit and gives one report, and clearing it gives a second. Form fields turn
// the empty text into nullopt, while the classic and search fields report "".
TEST_P(TextFieldInput, ClearingReportsNoTextOnFormFieldsAndTheEmptyTextElsewhere) {
  const std::map<std::string, Reports> expected{
      {"ClassicTextfield", {"ab", ""}},
      {"SearchTextfield", {"ab", ""}},
      {"BaseTextField", {"ab", std::nullopt}},
      {"PasswordTextfield", {"ab", std::nullopt}},
  };
  for (const auto& field : fields()) {
    SCOPED_TRACE(field.name);
    tk::TextEditingController controller;
    Reports reports;
    // Declared last so that it is destroyed first, while the controller and the reports its field
    // points to still exist.
    WidgetTester tester;
    pump(tester, field.make(controller, reports));
    tester.enterText(find::byType<tk::TextField>(), "ab");
    tester.enterText(find::byType<tk::TextField>(), "");
    // A field added to fields() without an entry in the map makes at() throw.
    EXPECT_EQ(reports, expected.at(field.name));
  }
}

// The limit is 200 characters as a reader sees them, not bytes or code points, and whatever goes
// beyond it is cut both from the field and from the last report.
TEST_P(TextFieldInput, FormFieldsRefuseThe201stCharacterTypedOrPasted) {
  const std::string full(200, 'a');
  std::string fullOfEmoji;
  // Each pass adds a thumb and a skin tone, so the text has 200 characters but 400 code points. A
  // limit counted in code points would cut it in half.
  for (int i = 0; i < 200; ++i) fullOfEmoji += "\U0001F44D\U0001F3FD";  // one character of two code points
  struct Case {
    std::string name;
    // Each entry is the whole new text and not just the key pressed: typing b after 200 letters is
    // sent as 201 letters.
    std::vector<std::string> edits;  // what the keyboard sends, in turn
    std::string kept;
  };
  // In the last case the 201st character is an e followed by a combining accent. Both code points
  // must go, leaving the 200 plain letters.
  const std::vector<Case> cases{
      {"typed after 200", {full, full + "b"}, full},
      {"typed emoji after 200 emoji", {fullOfEmoji, fullOfEmoji + "\U0001F44D\U0001F3FD"}, fullOfEmoji},
      {"pasted 201 at once", {full + "b"}, full},
      {"pasted 201 combined characters", {std::string(200, 'e') + "e\u0301"}, std::string(200, 'e')},
  };
  for (const bool password : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((password ? "password: " : "form: ") + c.name);
      Reports reports;
      WidgetTester tester;
      auto onChanged = [&](const std::optional<std::string>& v) { reports.push_back(v); };
      if (password) {
        pump(tester, PasswordTextfield({.labelText = "Password", .onChanged = onChanged}));
        tester.tap(find::byIcon(CustomImages::iconEye()));  // show the text in clear
        tester.pump();
      } else {
        pump(tester, BaseTextField({.labelText = "Code", .onChanged = onChanged}));
      }
      for (const auto& edit : c.edits) tester.enterText(find::byType<tk::TextField>(), edit);
      tester.pump();
      EXPECT_EQ(shownText(tester), c.kept);
      // Guards the calls to back() below, which are undefined on an empty list.
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports.back(), c.kept);
      // Counts in characters, so the emoji case gives 200 here as well.
      EXPECT_EQ(tk::characterCount(*reports.back()), 200U);
    }
  }
}

// Only real changes are reported: gaining focus gives true, asking for it again gives nothing, and
// the done action gives false.
TEST_P(TextFieldInput, ClassicTextfieldReportsEachFocusChange) {
  tk::TextEditingController controller;
  std::vector<bool> focus;
  WidgetTester tester;
  pump(tester, ClassicTextfield({.controller = &controller, .onFocusChange = [&](bool f) { focus.push_back(f); }}));
  tester.showKeyboard(find::byType<tk::TextField>());
  tester.showKeyboard(find::byType<tk::TextField>());  // already focused: no change
  tester.testTextInputAction(find::byType<tk::TextField>(), tk::TextInputAction::done);
  tester.pump();
  EXPECT_EQ(focus, (std::vector<bool>{true, false}));

  // A focused field that goes away releases its node without a report from the dead view.
  tester.showKeyboard(find::byType<tk::TextField>());
  // Replaces the focused field with an empty box. The last entry stays true, because no closing
  // false may arrive once the field is gone.
  pump(tester, tk::SizedBox({}));
  EXPECT_EQ(focus, (std::vector<bool>{true, false, true}));
}

// Tries both ways in, typing and tapping the lock icon. Neither the controller's text nor the
// reports may change.
TEST_P(TextFieldInput, ReadOnlyTextCannotBeEditedAndItsLockDoesNothing) {
  tk::TextEditingController controller("fixed");
  Reports reports;
  WidgetTester tester;
  pump(tester, ClassicTextfield({.controller = &controller,
                                 .readOnly = true,
                                 .onChanged = [&](const std::string& v) { reports.emplace_back(v); }}));
  tester.enterText(find::byType<tk::TextField>(), "changed");
  tester.tap(find::byIcon(CustomImages::iconLocker()));
  tester.pump();
  EXPECT_EQ(controller.text(), "fixed");
  EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Themes, TextFieldInput, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::text_field_input_test
