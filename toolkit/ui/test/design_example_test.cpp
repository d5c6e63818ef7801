// A header in the style build methods and widget tests are written in: nested
// calls, options as designated initializers, callbacks as lambdas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// A plain aggregate, so that callers can name the fields. Designated initializers must follow the
// order of declaration, so swapping the two fields breaks callers that set both.
struct ClassicHeaderOptions {
  std::string title;
  tk::VoidCallback onBack;
};

class ClassicHeader final : public tk::StatelessWidget {
 public:
  explicit ClassicHeader(ClassicHeaderOptions options) : _options(std::move(options)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override {
    const auto& theme = tk::Theme::of(context);
    // The minimum wins over a smaller inset: with the 47 used in the test below, the top padding
    // is max(47, 72) = 72. The bottom inset is left alone.
    return tk::SafeArea({.bottom = false, .minimum = {0, 72, 0, 0}},
                        tk::Padding(tk::EdgeInsets::symmetric(16, 8),
                                    tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween},
                                            {
                                                tk::GestureDetector({.onTap = [cb = _options.onBack] {
                                                                       // The haptic comes first and is given even without a
                                                                       // callback. The handler holds its own copy of
                                                                       // onBack, so it does not depend on this widget
                                                                       // staying alive, and the check allows a header
                                                                       // without onBack.
                                                                       tk::HapticFeedback::lightImpact();
                                                                       if (cb) cb();
                                                                     }},
                                                                    tk::SvgPicture::asset("icons/arrow_back.svg",
                                                                                          {.width = 20, .height = 20})),
                                                tk::Text(_options.title,
                                                         theme.textStyle.copyWith({.fontWeight = tk::FontWeight::w700}),
                                                         {.maxLines = 2, .overflow = tk::TextOverflow::ellipsis}),
                                            })));
  }

 private:
  ClassicHeaderOptions _options;
};

TEST(DesignExample, BackButtonCallsOnBack) {
  int backs = 0;
  WidgetTester tester({.safeArea = {0, 47, 0, 34}});
  tester.pumpWidget(tk::App({.home = tk::Scaffold({}, ClassicHeader({.title = "Sheets", .onBack = [&] { ++backs; }}))}));
  EXPECT_THAT(find::byText("Sheets"), findsOneWidget());
  // A text that is not on the screen guards against a finder that matches everything.
  EXPECT_THAT(find::byText("Folders"), findsNothing());
  tester.tap(find::byIcon("icons/arrow_back.svg"));
  tester.pumpAndSettle();
  EXPECT_EQ(backs, 1);
  // One tap must give exactly one haptic, the one from the header's own handler.
  EXPECT_THAT(tester.haptics(), ::testing::ElementsAre("lightImpact"));
  EXPECT_EQ(tester.renderNode(find::byType<tk::SafeArea>()).props["padding"]["top"], 72);
}

TEST(DesignExample, ScaffoldLeavesOutTheKeyboard) {
  WidgetTester tester({.keyboardHeight = 300});
  // No real inset is -1, so the last check cannot pass unless the builder has run.
  double bodyInset = -1;
  tester.pumpWidget(tk::Scaffold({}, tk::Column({
                                         tk::TextField({.autofocus = true}),
                                         tk::Builder([&](tk::BuildContext& c) {
                                           bodyInset = tk::MediaQuery::viewInsetsOf(c).bottom;
                                           return tk::SizedBox({});
                                         }),
                                     })));
  tester.pump();
  // The scaffold takes the whole 300 itself and tells its body 0. If both acted on it, the content
  // would make room for 600.
  EXPECT_EQ(tester.renderNode(find::byType<tk::Scaffold>()).props["bottomInset"], 300);
  EXPECT_EQ(bodyInset, 0);  // the body does not see the keyboard twice
}

}  // namespace
