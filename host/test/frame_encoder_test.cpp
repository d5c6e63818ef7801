/*
 * Checks that a page which receives only the changes between frames ends up with the same drawing
 * as the app. A widget tester draws an editable scene, the encoder turns each display list into a
 * message, and a page model applies the messages in order; the items it rebuilds are compared with
 * the display list written out whole. The encoder remembers what it has sent, so one encoder has
 * to go with one page, and a page that starts empty needs either a new encoder or a reset one.
 * After an edit the tester must be pumped before the display list is encoded.
 */
#include "host/frame_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/test/frame_scene.hpp"
#include "host/test/page_model.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/testing/widget_tester.hpp"

namespace host {
namespace {

using nlohmann::json;
using testing::PageModel;
using testing::Scene;

// One step of the walk through the scene. The function receives a copy of the scene to alter and
// the live scroll controller, so a scroll takes effect at once while a scene edit waits until the
// copy is set.
struct Edit {
  std::string name;
  std::function<void(Scene&, tk::ScrollController&)> apply;
};

// The steps build on each other and their order counts: the image has to arrive before it can
// leave, and scrolling back returns to content the page may already have let go.
std::vector<Edit> edits() {
  return {
      {"insert", [](Scene& s, tk::ScrollController&) { s.rows.insert(s.rows.begin() + 2, {100, 0xFF33AA55}); }},
      {"remove", [](Scene& s, tk::ScrollController&) { s.rows.erase(s.rows.begin() + 4); }},
      {"keyed reorder", [](Scene& s, tk::ScrollController&) { std::swap(s.rows[0], s.rows[3]); }},
      {"style change", [](Scene& s, tk::ScrollController&) { s.rows[1].second = 0xFFFFAA00; }},
      {"scroll", [](Scene&, tk::ScrollController& c) { c.jumpTo(150); }},
      {"image arrival", [](Scene& s, tk::ScrollController&) { s.image = true; }},
      {"image leaves", [](Scene& s, tk::ScrollController&) { s.image = false; }},
      {"scroll back", [](Scene&, tk::ScrollController& c) { c.jumpTo(0); }},
  };
}

TEST(FrameEncoder, ThePageRebuildsEachFrameFromWhatChanged) {
  // The widget refers to the scene and the controller, so both are declared before the tester and
  // outlive it.
  tk::ValueNotifier<Scene> scene{testing::firstScene()};
  tk::ScrollController controller;
  tk::testing::WidgetTester tester;
  tester.pumpWidget(testing::sceneWidget(scene, controller, testing::checkerImage()));
  FrameEncoder encoder;
  PageModel page;
  // A new encoder has sent nothing yet, so its first frame must be a full one.
  const auto first = encoder.encode(tester.displayList());
  EXPECT_TRUE(first.at("full").get<bool>());
  page.apply(first);
  EXPECT_EQ(page.items(), tk::toJson(tester.displayList())["items"]);
  // The size of a full frame, kept as the yardstick for the partial ones.
  const std::size_t wholePictures = first.at("pictures").size();

  for (const Edit& edit : edits()) {
    SCOPED_TRACE(edit.name);
    // The value is copied, edited and set again, since setting it is what tells the widget to
    // rebuild.
    Scene next = scene.value();
    edit.apply(next, controller);
    scene.setValue(next);
    tester.pump();
    const auto frame = encoder.encode(tester.displayList());
    EXPECT_FALSE(frame.at("full").get<bool>());
    EXPECT_TRUE(frame.contains("damage"));
    page.apply(frame);
    // Compared after every step, so an error that one frame leaves behind shows under the name of
    // the edit that caused it.
    EXPECT_EQ(page.items(), tk::toJson(tester.displayList())["items"]);
    // Only the pictures the page lacks travel, and nothing it no longer needs stays.
    EXPECT_LT(frame.value("pictures", json::array()).size(), wholePictures / 2) << frame.value("pictures", json::array()).size() << " of " << wholePictures;
    // The page's store and the encoder's account of it must agree; a picture released too early or
    // never would make the counts differ.
    EXPECT_EQ(page.pictures(), encoder.stats().pictures);
    EXPECT_EQ(page.images(), encoder.stats().images);
  }
  // The image left in an earlier step, so by now the page must have dropped its data too.
  EXPECT_EQ(page.images(), 0U);
}

TEST(FrameEncoder, AnImageTravelsOnceWhileItShows) {
  tk::ValueNotifier<Scene> scene{testing::firstScene()};
  tk::ScrollController controller;
  tk::testing::WidgetTester tester;
  tester.pumpWidget(testing::sceneWidget(scene, controller, testing::checkerImage()));
  FrameEncoder encoder;
  // Sent without the image, so that the next frame is a partial one in which the image is new.
  encoder.encode(tester.displayList());
  Scene next = scene.value();
  next.image = true;
  scene.setValue(next);
  tester.pump();
  const auto arrival = encoder.encode(tester.displayList());
  ASSERT_TRUE(arrival.contains("images"));
  ASSERT_EQ(arrival["images"].size(), 1U);
  EXPECT_EQ(arrival["images"][0]["source"], "test://checker.png");
  EXPECT_TRUE(arrival["images"][0].contains("png"));

  // An unrelated row changes while the image still shows: there is a new frame, but the image's
  // data must not travel with it.
  next.rows[0].second = 0xFF000000;
  scene.setValue(next);
  tester.pump();
  EXPECT_FALSE(encoder.encode(tester.displayList()).contains("images"));
}

TEST(FrameEncoder, AfterAResetTheWholeFrameIsSentAgain) {
  tk::ValueNotifier<Scene> scene{testing::firstScene()};
  tk::ScrollController controller;
  tk::testing::WidgetTester tester;
  tester.pumpWidget(testing::sceneWidget(scene, controller, testing::checkerImage()));
  FrameEncoder encoder;
  const auto first = encoder.encode(tester.displayList());
  Scene next = scene.value();
  next.rows[2].second = 0xFF00FF00;
  scene.setValue(next);
  tester.pump();
  // The result is not needed; the call moves the encoder past its first frame, so that the reset
  // has something to forget.
  encoder.encode(tester.displayList());

  // A page that connects late knows nothing: it gets every picture.
  encoder.reset();
  // Nothing changed since the last call, yet everything is sent. A damage area or a release list
  // would refer to a frame this page never had.
  const auto whole = encoder.encode(tester.displayList());
  EXPECT_TRUE(whole.at("full").get<bool>());
  EXPECT_FALSE(whole.contains("damage"));
  EXPECT_FALSE(whole.contains("release"));
  PageModel late;
  late.apply(whole);
  EXPECT_EQ(late.items(), tk::toJson(tester.displayList())["items"]);
  // Only a row's colour differs between the two, so a complete frame holds as many pictures as the
  // first one did.
  EXPECT_EQ(whole["pictures"].size(), first["pictures"].size());
}

}  // namespace
}  // namespace host
