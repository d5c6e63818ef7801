/*
 * Sets up a themed page of 390 × 844 under a navigator and keeps the page's context, from which
 * derived tests open their sheets. Buttons are found by the exact text in their options.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel::testing {

// The app's button labelled `text`.
inline tk::find::Finder classicButton(const std::string& text) {
  return tk::find::byWidgetPredicate(
      [text](const tk::Widget& w) {
        const auto* b = dynamic_cast<const ClassicButton*>(&w);
        return b != nullptr && b->options().text == text;
      },
      text);
}

// A phone-sized page under a root navigator, whose context opens the sheets.
class ImageSheetTest : public ::testing::Test {
 protected:
  tk::testing::WidgetTester tester;
  // Null until SetUp pumps the app, as the home builder fills it in; each later run of that
  // builder sets it again.
  tk::BuildContext* home = nullptr;

  void SetUp() override {
    tester.setSurfaceSize({390, 844});
    tester.pumpWidget(themedTestApp(tk::ThemeMode::light, tk::Navigator({.home = [this](tk::BuildContext& c) {
                                      home = &c;
                                      return tk::WidgetPtr(tk::SizedBox({}));
                                    }})));
  }

  static tk::find::Finder button(const std::string& text) { return classicButton(text); }
  // Reads the options of the button now in the tree, so a test asks again after pumping to see a
  // changed state.
  const ClassicButtonOptions& buttonOptions(const std::string& text) {
    return tester.widget<ClassicButton>(button(text)).options();
  }
};

}  // namespace quorvel::testing
