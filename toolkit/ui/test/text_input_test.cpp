/*
 * Runs text fields inside a widget tester and checks what an edit leads to: the controller's
 * value, the change and submit callbacks, the rendered properties, focus and the on-screen
 * keyboard. A case usually mounts a field over a local controller or focus node, sends text, taps
 * or keyboard actions through the tester, and then reads the results. A pump comes between a
 * change and a check on rendered output, because the tree has to rebuild first. Two cases call
 * formatters directly, as their result depends only on the old and new values passed in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

TEST(TextInput, EnteredTextReachesTheControllerAndOnChanged) {
  // The controller and the captured vector are declared before the tester, so they are destroyed
  // after it and outlive the widgets that point to them. The other cases keep the same order.
  tk::TextEditingController controller;
  std::vector<std::string> changes;
  WidgetTester tester;
  tester.pumpWidget(tk::TextField({.controller = &controller, .onChanged = [&](const std::string& t) {
    changes.push_back(t);
  }}));
  tester.enterText(find::byType<tk::TextField>(), "Bonjour");
  tester.pump();
  EXPECT_EQ(controller.text(), "Bonjour");
  // "Bonjour" is seven UTF-16 units, so the cursor sits after its last letter.
  EXPECT_EQ(controller.selection(), tk::TextSelection::collapsed(7));
  EXPECT_THAT(changes, ElementsAre("Bonjour"));
  EXPECT_TRUE(tester.any(find::byText("Bonjour")));

  // Programmatic changes show, but are no user edit.
  controller.setText("Salut");
  tester.pump();
  EXPECT_EQ(tester.renderNode(find::byType<tk::TextField>()).props["text"], "Salut");
  EXPECT_THAT(changes, ElementsAre("Bonjour"));
}

TEST(TextInput, AFormatterCanRefuseAnEdit) {
  tk::TextEditingController controller("ab");
  int changes = 0;
  // Returning `old` refuses the whole edit: "abx" leaves "ab" in place and onChanged stays silent,
  // while "abc" passes through and counts as one change.
  auto noX = tk::TextInputFormatter::withFunction([](const tk::TextEditingValue& old, const tk::TextEditingValue& now) {
    return now.text.find('x') != std::string::npos ? old : now;
  });
  WidgetTester tester;
  tester.pumpWidget(tk::TextField(
      {.controller = &controller, .inputFormatters = {noX}, .onChanged = [&](const std::string&) { ++changes; }}));
  tester.enterText(find::byType<tk::TextField>(), "abx");
  EXPECT_EQ(controller.text(), "ab");
  EXPECT_EQ(changes, 0);
  tester.enterText(find::byType<tk::TextField>(), "abc");
  EXPECT_EQ(controller.text(), "abc");
  EXPECT_EQ(changes, 1);
}

TEST(TextInput, MaxLengthCountsCharactersAndRefusesOnceFull) {
  tk::TextEditingController controller;
  WidgetTester tester;
  tester.pumpWidget(tk::TextField({.controller = &controller, .maxLength = 3}));
  tester.enterText(find::byType<tk::TextField>(), "héé");  // three characters, five bytes
  EXPECT_EQ(controller.text(), "héé");
  tester.enterText(find::byType<tk::TextField>(), "héé!");  // a fourth: refused
  EXPECT_EQ(controller.text(), "héé");

  // Emptied first, because a field already holding three characters would refuse the next edit
  // outright instead of fitting it.
  controller.clear();
  // The thumb and its skin tone are two code points but one character, so this text counts as
  // three and is kept whole.
  tester.enterText(find::byType<tk::TextField>(), "👍🏽ab");  // pasted into an empty field: cut
  EXPECT_EQ(controller.text(), "👍🏽ab");
  controller.clear();
  // Five characters arrive in an empty field. The first three are "a", the toned thumb and "b", so
  // "cd" is cut.
  tester.enterText(find::byType<tk::TextField>(), "a👍🏽bcd");
  EXPECT_EQ(controller.text(), "a👍🏽b");
}

TEST(TextInput, AnOverlongPasteIsCutWhereItGoesAndKeepsTheTextAfterIt) {
  const tk::LengthLimitingTextInputFormatter limit(6);
  // `before` and `after` are the whole field text on either side of the edit. The formatter has to
  // work out the inserted run by comparing them.
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::string kept;
    int caret;  // UTF-16 units
  };
  // In the first case "ab" and "cd" are common to both texts, so four of the six places are taken
  // and two of "XYZW" fit, giving "abXYcd" with the caret at 4. In the emoji case the caret is at
  // 8: two letters, four units for the toned thumb and two for the one face that fits.
  const std::vector<Case> cases{
      {"paste in the middle", "abcd", "abXYZWcd", "abXYcd", 4},
      {"paste at the start", "abcd", "XYZWabcd", "XYabcd", 2},
      {"paste over a selection", "abcde", "aXYZWVe", "aXYZWe", 5},
      {"emoji cut whole", "abcd", "ab👍🏽😀😀cd", "ab👍🏽😀cd", 8},
      {"accents kept whole", "héé", "hé€€€€é", "hé€€€é", 5},
      {"same character around", "aaaa", "aaaaaaaa", "aaaaaa", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values carry a caret at the end of their text, so the expected caret in the middle can
    // only come from the formatter's own calculation.
    const auto out = limit.formatEditUpdate(tk::TextEditingValue::atEnd(c.before), tk::TextEditingValue::atEnd(c.after));
    EXPECT_EQ(out.text, c.kept);
    EXPECT_EQ(out.selection, tk::TextSelection::collapsed(c.caret));
  }
}

TEST(TextInput, FilteringFormattersKeepOrRemoveWhatMatches) {
  const tk::TextEditingValue empty;
  auto digits = tk::FilteringTextInputFormatter::digitsOnly();
  EXPECT_EQ(digits->formatEditUpdate(empty, tk::TextEditingValue::atEnd("a1b2")).text, "12");
  auto noNewLine = tk::FilteringTextInputFormatter::singleLine();
  EXPECT_EQ(noNewLine->formatEditUpdate(empty, tk::TextEditingValue::atEnd("a\nb")).text, "ab");
}

TEST(TextInput, FocusShowsTheKeyboardAndTheInsetReachesMediaQuery) {
  tk::FocusNode node;
  std::vector<bool> focusChanges;
  // Starts at a value no inset has, so 300 and later 0 show that the builder really ran again.
  double keyboardInset = -1;
  WidgetTester tester({.keyboardHeight = 300});
  tester.pumpWidget(tk::Column({
      tk::Focus({.focusNode = &node, .onFocusChange = [&](bool f) { focusChanges.push_back(f); }},
                tk::TextField({.focusNode = &node})),
      tk::Builder([&](tk::BuildContext& c) {
        keyboardInset = tk::MediaQuery::viewInsetsOf(c).bottom;
        return tk::GestureDetector({.onTap = [&c] { tk::FocusScope::of(c).unfocus(); }}, tk::Text("outside"));
      }),
  }));
  EXPECT_FALSE(tester.binding().isKeyboardVisible());

  // A tap is the only trigger here. The pump after it lets the builder read the new inset and the
  // field render as focused.
  tester.tap(find::byType<tk::TextField>());
  tester.pump();
  EXPECT_TRUE(node.hasFocus());
  EXPECT_TRUE(tester.binding().isKeyboardVisible());
  EXPECT_EQ(keyboardInset, 300);
  EXPECT_EQ(tester.renderNode(find::byType<tk::TextField>()).props["focused"], true);

  tester.tap(find::byText("outside"));
  tester.pump();
  EXPECT_FALSE(node.hasFocus());
  EXPECT_FALSE(tester.binding().isKeyboardVisible());
  EXPECT_EQ(keyboardInset, 0);
  EXPECT_THAT(focusChanges, ElementsAre(true, false));
  // The last two platform calls are compared, so earlier ones do not matter. The size is asserted
  // first because `size() - 2` is unsigned and would wrap on a shorter list.
  const auto& calls = tester.platformCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].method, "TextInput.show");
  EXPECT_EQ(calls.back().method, "TextInput.hide");
}

TEST(TextInput, ReadOnlyFieldsTakeFocusWithoutKeyboardOrEdits) {
  tk::TextEditingController controller("locked");
  WidgetTester tester;
  tester.pumpWidget(tk::TextField({.controller = &controller, .readOnly = true}));
  // The edit is sent as for any other field, but the text must stay "locked" and the keyboard must
  // stay down.
  tester.enterText(find::byType<tk::TextField>(), "changed");
  EXPECT_EQ(controller.text(), "locked");
  EXPECT_FALSE(tester.binding().isKeyboardVisible());
}

TEST(TextInput, KeyboardActionsMoveFocusAndSubmit) {
  tk::FocusNode first;
  tk::FocusNode second;
  std::vector<std::string> submitted;
  WidgetTester tester;
  tester.pumpWidget(tk::Column({
      tk::keyed(tk::ValueKey("email"), tk::TextField({.focusNode = &first,
                                                      .keyboardType = tk::TextInputType::emailAddress,
                                                      .textInputAction = tk::TextInputAction::next,
                                                      .autofocus = true})),
      tk::keyed(tk::ValueKey("password"),
                tk::TextField({.focusNode = &second, .obscureText = true, .onSubmitted = [&](const std::string& t) {
                  submitted.push_back(t);
                }})),
  }));
  EXPECT_TRUE(first.hasFocus());  // autofocus
  // The `next` action moves focus from the first field to the second without the test naming the
  // target.
  tester.testTextInputAction(find::byKey(tk::ValueKey("email")), tk::TextInputAction::next);
  EXPECT_TRUE(second.hasFocus());

  tester.enterText(find::byKey(tk::ValueKey("password")), "s3cret");
  tester.pump();
  auto node = tester.renderNode(find::byKey(tk::ValueKey("password")));
  // One bullet is drawn for each of the six characters of "s3cret". The real text still reaches
  // onSubmitted below.
  EXPECT_EQ(node.props["text"], "\u2022\u2022\u2022\u2022\u2022\u2022");  // never the secret itself
  // The password field sets no action of its own, so "done" is what a field gets by default.
  EXPECT_EQ(node.props["textInputAction"], "done");
  EXPECT_EQ(tester.renderNode(find::byKey(tk::ValueKey("email"))).props["keyboardType"], "emailAddress");

  tester.testTextInputAction(find::byKey(tk::ValueKey("password")), tk::TextInputAction::done);
  EXPECT_THAT(submitted, ElementsAre("s3cret"));
  // Submitting with `done` also gives up the focus, unlike `next`, which hands it on.
  EXPECT_FALSE(second.hasFocus());
}

TEST(TextInput, AFocusNodeThatGoesAwayGivesTheFocusUp) {
  WidgetTester tester;
  tester.pumpWidget(tk::TextField({.autofocus = true}));
  EXPECT_TRUE(tester.binding().isKeyboardVisible());
  // Replacing the root removes the field while it holds the focus. No other node takes over, so
  // the primary focus becomes null and the keyboard goes down with it.
  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_EQ(tester.binding().focusManager().primaryFocus(), nullptr);
  EXPECT_FALSE(tester.binding().isKeyboardVisible());
}

}  // namespace
