/*
 * Renders in-app messages in a widget tester and checks which controls and texts each format
 * offers, where they are laid out, and what a tap reports. The view hands its actions to a
 * callback, which the fixture collects in `reported`; nothing is opened or dismissed here.
 * Controls are tried in two ways: by firing the handlers found in the render tree, which ignores
 * geometry, and by tapping positions or found widgets, which depends on the layout. A derived
 * fixture answers image requests by hand, and the last test lays the view out inside a UIKit
 * hosting controller.
 */
#include "frameworks/vorlix_notifications/in_app_message_view.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/bundle.hpp"
#include "platform/uikit/cg_drawing_view.hpp"
#include "platform/uikit/ui_hosting_controller.hpp"
#include "platform/uikit/ui_window.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/image/manual_image_loader.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace vorlix::native {
namespace {

namespace fs = std::filesystem;
using Actions = std::vector<InAppMessageAction>;
using Texts = std::vector<std::string>;

const InAppButton kLater{"Later", InAppButtonAction::dismiss, std::nullopt};
const InAppButton kGo{"Go", InAppButtonAction::deeplink, "quorvel://x"};
const InAppButton kBlank{"", InAppButtonAction::optInPush, std::nullopt};
const std::string kPicture = "https://cdn.example.com/p.png";

// An SVG of that natural size, which the image cache decodes as it would a photo.
std::vector<std::uint8_t> picture(int width, int height) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                          "\" height=\"" + std::to_string(height) + "\"><rect width=\"10\" height=\"10\"/></svg>";
  return {svg.begin(), svg.end()};
}

// Walks depth first, parents before children, so the result is in tree order. The pointers lead
// into the tree passed in, which must outlive them.
void collect(const tk::RenderNode& node, std::string_view kind, std::vector<const tk::RenderNode*>& out) {
  if (node.kind == kind) out.push_back(&node);
  for (const auto& child : node.children) collect(child, kind, out);
}

class InAppMessageViewTest : public ::testing::Test {
 protected:
  explicit InAppMessageViewTest(tk::testing::TesterOptions options = {}) : tester(options) {}

  void show(InAppContent content, InAppFormat format = InAppFormat::modal) {
    // Starts from an empty list, so taps on the previous message do not count for this one.
    reported.clear();
    InAppMessage message{"m1", "c1", "d1", InAppChannel::inApp, std::move(content), format};
    tester.pumpWidget(std::make_shared<InAppMessageView>(
        std::move(message), [this](InAppMessageAction action) { reported.push_back(std::move(action)); }));
    tester.pump();  // images the harness reported loaded
  }

  [[nodiscard]] std::vector<const tk::RenderNode*> nodes(std::string_view kind) {
    // The tree is kept in a member because the returned pointers lead into it; the next call
    // replaces it and makes earlier results invalid.
    _tree = tester.renderTree();
    std::vector<const tk::RenderNode*> out;
    collect(_tree, kind, out);
    return out;
  }
  // What each tappable node reports when its tap handler fires, in tree order.
  Actions controls() {
    Actions out;
    for (const auto* node : nodes("gesture")) {
      for (const auto& [event, id] : node->handlers) {
        if (event != "tap") continue;
        // Cleared before each handler, so the check below proves that one tap yields exactly one
        // action. A handler that reported nothing would fail it.
        reported.clear();
        // Fires the handler by its id without hit testing, so a covered control is listed too.
        tester.binding().dispatchEvent(id);
        EXPECT_EQ(reported.size(), 1U) << node->props.dump();
        out.insert(out.end(), reported.begin(), reported.end());
      }
    }
    reported.clear();
    return out;
  }
  Texts shown(std::string_view kind, const char* prop) {
    Texts out;
    for (const auto* node : nodes(kind)) out.push_back(node->props.value(prop, ""));
    return out;
  }

  tk::testing::WidgetTester tester;
  Actions reported;

 private:
  tk::RenderNode _tree;
};

TEST_F(InAppMessageViewTest, EachControlReportsItsActionAndPerformsNothing) {
  const InAppButton first{"Later", InAppButtonAction::dismiss, std::nullopt};
  const InAppButton second{"Go", InAppButtonAction::deeplink, "quorvel://x"};
  struct Case {
    const char* name;
    InAppContent content;
    InAppFormat format;
    tk::testing::Finder control;
    InAppMessageAction expected;
  };
  // The Open button is not in the message's button list, so it reports a primary tap instead of a
  // button index.
  const std::vector<Case> cases{
      {"second button", {.title = "Hi", .buttons = std::vector{first, second}}, InAppFormat::modal,
       tk::find::byText("Go"), InAppMessageAction::buttonTap(1, second)},
      {"lone link button", {.deeplink = "quorvel://x", .buttons = std::vector<InAppButton>{}}, InAppFormat::modal,
       tk::find::byText("Open"), InAppMessageAction::primaryTap()},
      // A modal has no close control (its backdrop closes it): the banner's.
      {"close control", {.body = "Body"}, InAppFormat::banner, tk::find::byIcon("xmark"),
       InAppMessageAction::dismiss()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.content, c.format);
    ASSERT_TRUE(tester.tap(c.control));
    EXPECT_EQ(reported, std::vector{c.expected});
  }
}

// The Open button needs both a link and the lack of buttons: with "Yes" present it is left out,
// and a banner with only a title has none either.
TEST_F(InAppMessageViewTest, TextsAreShownVerbatimAndTheOpenButtonOnlyStandsInForMissingButtons) {
  show({.title = "Title", .body = "Body", .deeplink = "quorvel://x",
        .buttons = std::vector{InAppButton{"Yes", InAppButtonAction::dismiss, std::nullopt}}});
  EXPECT_TRUE(tester.any(tk::find::byText("Title")));
  EXPECT_TRUE(tester.any(tk::find::byText("Body")));
  EXPECT_TRUE(tester.any(tk::find::byText("Yes")));
  EXPECT_FALSE(tester.any(tk::find::byText("Open")));

  show({.title = "Only a text"}, InAppFormat::banner);
  EXPECT_FALSE(tester.any(tk::find::byText("Open")));
  EXPECT_TRUE(tester.any(tk::find::byIcon("xmark")));
}

// Controls are compared in tree order: in a modal the backdrop's dismissal comes first, in the
// other formats the close control comes last. A banner drops the buttons and reports a tap on the
// card; an image-only message drops texts and buttons. The link "two words" still gets an Open
// button: the view does not judge links, and the presenter test shows that such a link opens
// nothing.
TEST_F(InAppMessageViewTest, EachFormatHasItsControlsIconsAndTexts) {
  const InAppContent full{.title = "Title", .body = "Body", .deeplink = "quorvel://x",
                          .buttons = std::vector{kLater, kGo}};
  struct Case {
    const char* name;
    InAppFormat format;
    InAppContent content;
    Actions controls;
    Texts icons;
    Texts texts;
  };
  const std::vector<Case> cases{
      {"modal: backdrop and buttons, no close", InAppFormat::modal, full,
       {InAppMessageAction::dismiss(), InAppMessageAction::buttonTap(0, kLater), InAppMessageAction::buttonTap(1, kGo)},
       {}, {"Title", "Body", "Later", "Go"}},
      {"modal: empty button list and a link", InAppFormat::modal,
       {.title = "Title", .deeplink = "quorvel://x", .buttons = std::vector<InAppButton>{}},
       {InAppMessageAction::dismiss(), InAppMessageAction::primaryTap()}, {}, {"Title", "Open"}},
      {"modal: neither buttons nor link", InAppFormat::modal, {.title = "Title", .body = "Body"},
       {InAppMessageAction::dismiss()}, {}, {"Title", "Body"}},
      {"modal: a button without caption", InAppFormat::modal, {.title = "Title", .buttons = std::vector{kBlank}},
       {InAppMessageAction::dismiss(), InAppMessageAction::buttonTap(0, kBlank)}, {}, {"Title"}},
      {"banner: card and close, never buttons", InAppFormat::banner, full,
       {InAppMessageAction::primaryTap(), InAppMessageAction::dismiss()}, {"xmark"}, {"Title", "Body"}},
      {"fullscreen: buttons and close", InAppFormat::fullscreen, full,
       {InAppMessageAction::buttonTap(0, kLater), InAppMessageAction::buttonTap(1, kGo), InAppMessageAction::dismiss()},
       {"xmark.circle.fill"}, {"Title", "Body", "Later", "Go"}},
      {"fullscreen: a link of any text", InAppFormat::fullscreen, {.body = "Body", .deeplink = "two words"},
       {InAppMessageAction::primaryTap(), InAppMessageAction::dismiss()}, {"xmark.circle.fill"}, {"Body", "Open"}},
      {"image only: the loaded picture and close, no texts", InAppFormat::imageOnly,
       {.title = "Title", .body = "Body", .imageUrl = kPicture, .deeplink = "quorvel://x",
        .buttons = std::vector{kLater}},
       {InAppMessageAction::primaryTap(), InAppMessageAction::dismiss()}, {"xmark.circle.fill"}, {}},
      {"image only without address", InAppFormat::imageOnly, {.title = "Title"}, {InAppMessageAction::dismiss()},
       {"xmark.circle.fill"}, {}},
      {"image only, address not a URL", InAppFormat::imageOnly, {.imageUrl = "not a url"},
       {InAppMessageAction::dismiss()}, {"xmark.circle.fill"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.content, c.format);
    EXPECT_EQ(controls(), c.controls);
    EXPECT_EQ(shown("icon", "name"), c.icons);
    EXPECT_EQ(shown("text", "text"), c.texts);
  }
}

TEST_F(InAppMessageViewTest, TapsLandWhereTheToolkitLaidTheControlsOut) {
  tester.setSafeArea(tk::EdgeInsets::fromLTRB(0, 47, 0, 34));
  const InAppContent content{.title = "Title", .body = "Body", .buttons = std::vector{kLater, kGo}};

  // Modal: the card takes taps without acting; around it, the backdrop closes.
  show(content, InAppFormat::modal);
  EXPECT_TRUE(nodes("backdropBlur").size() == 1) << "the card is on the material";
  tester.tap(tk::find::byText("Title"));
  EXPECT_TRUE(reported.empty());
  // A point near the corner, outside the card, where the backdrop takes the tap.
  tester.tapAt({10, 10});
  EXPECT_EQ(reported, Actions{InAppMessageAction::dismiss()});
  reported.clear();
  tester.tap(tk::find::byText("Go"));
  EXPECT_EQ(reported, Actions{InAppMessageAction::buttonTap(1, kGo)});

  // Banner: at the top below the safe area; its close wins over the card.
  show(content, InAppFormat::banner);
  // The title starts between 55 and 87 points, so the banner keeps at least 8 points below the
  // inset and still sits at the top.
  EXPECT_GE(tester.rectOf(tk::find::byText("Title")).top, 47 + 8);
  EXPECT_LT(tester.rectOf(tk::find::byText("Title")).top, 47 + 40);
  tester.tap(tk::find::byText("Body"));
  EXPECT_EQ(reported, Actions{InAppMessageAction::primaryTap()});
  reported.clear();
  tester.tap(tk::find::byIcon("xmark"));
  EXPECT_EQ(reported, Actions{InAppMessageAction::dismiss()});
  reported.clear();
  tester.tapAt({195, 700});
  EXPECT_TRUE(reported.empty()) << "below the card the screen is inert";

  // Fullscreen: content centred in the safe area, close in its top trailing corner.
  show(content, InAppFormat::fullscreen);
  const auto top = tester.rectOf(tk::find::byText("Title")).top;
  // Measured by the tappable box around the caption, not the caption itself, since the button's
  // own bottom edge ends the content.
  const auto goButton = tk::find::ancestor(tk::find::byText("Go"), tk::find::byType<tk::GestureDetector>());
  const auto bottom = tester.rectOf(goButton).top + tester.rectOf(goButton).height;
  // The area left by the insets runs from 47 to 810, so its middle is 857 / 2 = 428.5; the content
  // from title to last button must be centred there to within a point.
  EXPECT_NEAR((top + bottom) / 2, (47 + 844 - 34) / 2.0, 1.0);
  const auto close = tester.rectOf(tk::find::byIcon("xmark.circle.fill"));
  EXPECT_GE(close.top, 47);
  EXPECT_GT(close.left, 390 - 60);
  tester.tap(tk::find::byText("Body"));
  EXPECT_TRUE(reported.empty());
  tester.tap(tk::find::byIcon("xmark.circle.fill"));
  EXPECT_EQ(reported, Actions{InAppMessageAction::dismiss()});
}

// Captions are looked up in the app's own bundle first and then in the framework's. The locale
// fr_CH finds the French caption in both, so the region is no obstacle.
TEST_F(InAppMessageViewTest, TheHostsStringsComeFirstAndTheFrameworksFollowTheLanguage) {
  // mkdtemp() writes the final name over the X characters, so it needs a modifiable buffer.
  std::string pattern = (fs::temp_directory_path() / "vorlix_host_XXXXXX").string();
  const fs::path host = ::mkdtemp(pattern.data());
  const InAppContent linkOnly{.title = "Title", .deeplink = "quorvel://x"};

  // No table in the host: the framework's bundle beside the code, in the app's language.
  ios::Bundle::setMain(ios::Bundle(host));
  tester.setLocales({tk::Locale("fr", "CH")});
  show(linkOnly);
  EXPECT_TRUE(tester.any(tk::find::byText("Ouvrir")));

  fs::create_directories(host / "fr.lproj");
  // The temporary stream is closed at the end of this statement, so the table is on disk before
  // the next show() looks it up.
  std::ofstream(host / "fr.lproj" / "VorlixNotifications.json") << R"({"notifications.cta_open": "Voir"})";
  show(linkOnly);
  EXPECT_TRUE(tester.any(tk::find::byText("Voir")));
  ASSERT_TRUE(tester.tap(tk::find::byText("Voir")));
  EXPECT_EQ(reported, Actions{InAppMessageAction::primaryTap()});

  // The main bundle is shared by the whole process; it is reset before its folder is removed.
  ios::Bundle::resetMainForTests();
  fs::remove_all(host);
}

// Pictures through the toolkit's image cache and a loader the test answers.
class InAppMessageImageTest : public InAppMessageViewTest {
 protected:
  // Without automatic loading an image stays pending until answer() is called, which makes the
  // loading state visible to the tests.
  InAppMessageImageTest() : InAppMessageViewTest({.autoLoadImages = false}) {
    tester.binding().pipeline().setImageCache(&cache);
  }
  // The cache and the loader are members of this class and go before the tester in the base class,
  // so the message is taken off the tree while both still exist.
  ~InAppMessageImageTest() override { tester.pumpWidget(nullptr); }

  void answer(const std::string& source, std::optional<std::vector<std::uint8_t>> bytes) {
    if (bytes) {
      ASSERT_TRUE(loader.complete(source, *bytes));
      // Completing the request delivers only bytes; the loop runs until the cache holds the
      // decoded image. A failure has no image to wait for, so there the loop just runs idle.
      tester.loop().runUntil([&] { return cache.peek(source) != nullptr; });
    } else {
      ASSERT_TRUE(loader.fail(source, "404"));
      tester.idle();
    }
    tester.pump();
  }
  tk::Rect imageRect() { return tester.rectOf(tk::find::byType<tk::RawImage>()); }

  tk::ManualImageLoader loader;
  tk::ImageCache cache{loader};
};

// While loading or after a failure the picture has no height and no gap below it. Once loaded it
// fills the inner width of 302 points: 400 by 300 would be 226.5 high and is cropped to 180, 400
// by 100 becomes 75.5.
TEST_F(InAppMessageImageTest, TheTextBlocksPictureTakesRoomOnlyOnceLoadedUpTo180PointsHigh) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> answer;
    double height;  // of the picture, in a card 302 points wide inside
  };
  const std::vector<Case> cases{
      {"tall picture: cropped to 180", picture(400, 300), 180},
      {"wide picture: its own proportions", picture(400, 100), 75.5},
      {"failed: no room", std::nullopt, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // An address of its own per case, so the cache cannot answer with the picture of an earlier
    // one.
    const auto url = kPicture + "?" + std::to_string(i);
    show({.title = "Title", .imageUrl = url}, InAppFormat::modal);
    EXPECT_EQ(imageRect().height, 0) << "nothing while loading";
    EXPECT_EQ(tester.rectOf(tk::find::byText("Title")).top, imageRect().top) << "and no gap";
    answer(url, c.answer);
    // Insets of 24 and 20 points on both sides leave 302 of 390, and the width is the same even
    // when loading failed.
    EXPECT_EQ(imageRect().width, 390 - 2 * 24 - 2 * 20);
    EXPECT_NEAR(imageRect().height, c.height, 0.01);
    // The 8 points of spacing come with the picture: the title moves down by 188 in the first
    // case, 83.5 in the second and 0 after the failure.
    EXPECT_NEAR(tester.rectOf(tk::find::byText("Title")).top - imageRect().top, c.height > 0 ? c.height + 8 : 0,
                0.01);
    EXPECT_EQ(controls(), Actions{InAppMessageAction::dismiss()}) << "the picture is no control in a card";
    EXPECT_EQ(nodes("clip").size(), c.height > 0 ? 2U : 1U) << "the card's corners and the loaded picture's";
  }
}

TEST_F(InAppMessageImageTest, ImageOnlyShowsASpinnerUntilLoadedAndOnlyThePictureOpens) {
  // Failed: the spinner stays, it opens nothing, the message still closes.
  show({.imageUrl = kPicture}, InAppFormat::imageOnly);
  EXPECT_EQ(nodes("spinner").size(), 1U);
  answer(kPicture, std::nullopt);
  EXPECT_EQ(nodes("spinner").size(), 1U);
  tester.tap(tk::find::byType<tk::ActivityIndicator>());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(controls(), Actions{InAppMessageAction::dismiss()});

  // Loaded: fitted into the screen, a tap on it is the message's.
  const auto url = kPicture + "?2";
  // A different address, since the first one has already failed.
  show({.imageUrl = url}, InAppFormat::imageOnly);
  answer(url, picture(400, 300));
  EXPECT_TRUE(nodes("spinner").empty());
  EXPECT_EQ(imageRect().width, 390);
  // Fitted to the width: 390 * 300 / 400 = 292.5.
  EXPECT_NEAR(imageRect().height, 292.5, 0.01);
  ASSERT_TRUE(tester.tap(tk::find::byType<tk::RawImage>()));
  EXPECT_EQ(reported, Actions{InAppMessageAction::primaryTap()});
  reported.clear();
  tester.tapAt({195, 820});
  EXPECT_TRUE(reported.empty()) << "the black around the picture is not the picture";

  // An address of another scheme is never handed to the loader.
  const auto before = loader.requests().size();
  show({.imageUrl = "quorvel://picture"}, InAppFormat::imageOnly);
  EXPECT_EQ(loader.requests().size(), before);
  EXPECT_EQ(nodes("spinner").size(), 1U);
}

TEST_F(InAppMessageViewTest, TheHostingViewShowsTheMessagesTextsWhereTheToolkitPlacedThem) {
  auto window = std::make_shared<ios::UIWindow>(ios::CGRect{{0, 0}, {390, 844}});
  InAppMessage message{"m1", "c1", "d1", InAppChannel::inApp,
                       {.title = "Title", .body = "Body", .buttons = std::vector{kLater}}, InAppFormat::fullscreen};
  ios::UIHostingController controller(std::make_shared<InAppMessageView>(std::move(message), nullptr));
  controller.view()->setFrame({{0, 0}, {390, 844}});
  window->addSubview(controller.view());
  controller.view()->layoutSubviews();
  ASSERT_FALSE(controller.view()->lastLayoutError());

  std::vector<std::pair<std::string, double>> texts;
  for (const auto& sub : controller.view()->subviews()) {
    // The texts are read from the drawing views among the subviews. Their y origins tell the order
    // on screen, and the count of three shows that the close icon is not among them.
    if (const auto* drawn = dynamic_cast<const ios::CGDrawingView*>(sub.get())) {
      texts.emplace_back(drawn->text, sub->frame().origin.y);
    }
  }
  ASSERT_EQ(texts.size(), 3U);
  EXPECT_EQ(texts[0].first, "Title");
  EXPECT_EQ(texts[1].first, "Body");
  EXPECT_EQ(texts[2].first, "Later");
  EXPECT_LT(texts[0].second, texts[1].second);
  EXPECT_LT(texts[1].second, texts[2].second);
  EXPECT_GT(texts[0].second, 200) << "centred, not at the top";
}

}  // namespace
}  // namespace vorlix::native
