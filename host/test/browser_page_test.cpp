/*
 * Drives a page server over real loopback HTTP and WebSocket connections and compares what a page
 * receives with the state of a widget tester. The fixture starts the server on the tester's
 * binding, and its connect() yields a client whose received messages can be counted and picked by
 * type. Answers arrive asynchronously, so a test sends a message, waits on the tester's loop for
 * an effect it can see, and checks the rest after that. Where a change has to be built into a
 * frame first, the test also pumps the tester, at times inside the wait itself.
 */
#include "host/browser_page.hpp"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/test/frame_scene.hpp"
#include "host/test/page_client.hpp"
#include "host/test/page_model.hpp"
#include "platform/http/http_error.hpp"
#include "toolkit/editor/document_editor.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace host {
namespace {

using nlohmann::json;
using testing::PageClient;
using testing::waitFor;

// The lambda initialises a static, so the folder is written once per process, on the first call.
// The process id in its name keeps test processes that run side by side apart. Each stream is a
// temporary that closes at the end of its statement, so both files are complete before the path is
// returned.
std::filesystem::path webRoot() {
  static const std::filesystem::path root = [] {
    auto dir = std::filesystem::temp_directory_path() / ("quorvel_page_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "index.html") << "<!doctype html><title>page</title>";
    std::ofstream(dir / "sub" / "app.js") << "export {};";
    return dir;
  }();
  return root;
}

// status stays 0 when the transfer itself fails, which no expected HTTP status equals.
struct HttpAnswer {
  long status = 0;
  std::string body;
  std::string type;
};

// libcurl may call this several times for one body, so it appends. The data has no terminating
// null, hence the explicit length, and returning any other count than the one received would abort
// the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A plain GET as a browser would send it (the path exactly as given).
HttpAnswer get(const std::string& url, const std::string& host = {}) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_slist* headers = nullptr;
  // Replaces the Host header alone: the connection still goes to the address in the URL. This lets
  // a test reach the server under a name it should not answer to.
  if (!host.empty()) headers = curl_slist_append(headers, ("Host: " + host).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Without this libcurl resolves "/../" before sending, and the server would never see the dot
  // segments the test is about.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    // The string belongs to the curl handle, so it is copied before the cleanup below. It stays
    // null when the answer has no Content-Type.
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type != nullptr) answer.type = type;
  }
  curl_easy_cleanup(curl);
  // libcurl keeps a pointer to the list, not a copy, so it is freed after the transfer. A null
  // list, when no host was given, is accepted.
  curl_slist_free_all(headers);
  return answer;
}

struct PageFixture : ::testing::Test {
  // What the tree refers to outlives the tester.
  tk::ValueNotifier<testing::Scene> scene{testing::firstScene()};
  tk::ScrollController controller;
  tk::TextEditingController name;
  tk::TextEditingController password;
  tk::GlobalKey<tk::NavigatorState> navigator;
  tk::testing::WidgetTester tester;
  std::unique_ptr<BrowserPage> page;
  platform::BeastWebSocketConnector connector;

  // The port and token keep their defaults, so each test gets a free port and a random token. A
  // failed assertion here keeps the test body from running with a null page.
  void SetUp() override {
    PageServerOptions options;
    options.webRoot = webRoot();
    auto started = BrowserPage::start(tester.binding(), options);
    ASSERT_TRUE(started.has_value()) << started.error();
    page = std::move(*started);
  }

  // The page was started on the tester's binding, so it goes before any member of the fixture is
  // destroyed.
  void TearDown() override { page.reset(); }

  std::string socketUrl(const std::string& token) const {
    return "ws://127.0.0.1:" + std::to_string(page->server().port()) + "/socket?token=" + token;
  }

  // A page of this server, connected; nullptr when refused.
  std::unique_ptr<PageClient> connect(std::string origin = {}, std::optional<std::string> token = std::nullopt) {
    // An empty origin stands for the server's own. For the token the two kinds of absence differ:
    // nullopt takes the real token, while an empty string is sent as an empty token.
    if (origin.empty()) origin = page->server().origin();
    auto future = connector.connect({.url = socketUrl(token.value_or(page->server().token())),
                                     .headers = {{"Origin", origin}}});
    if (!waitFor(tester.loop(), [&] { return future.isDone(); })) return nullptr;
    // A refused upgrade surfaces as an exception from get(); it becomes nullptr, the same result
    // as a wait that ran out.
    try {
      auto client = std::make_unique<PageClient>();
      client->socket = future.get();
      client->listen();
      return client;
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  void showScene() {
    tester.pumpWidget(testing::sceneWidget(scene, controller, testing::checkerImage()));
  }
};

// Requests two files that webRoot() wrote, one that is absent, and paths that try to leave the
// folder. It then varies the Host header on a path known to work, so that only the name can
// explain a different status.
TEST_F(PageFixture, ServesThePageFilesAndNothingOutsideThem) {
  const std::string origin = page->server().origin();
  struct Case {
    std::string path;
    long status;
    std::string type;
  };
  // "%2e" is an encoded dot: "/sub/%2e%2e/%2e%2e/etc/passwd" decodes to "/sub/../../etc/passwd",
  // one level above the root. Such paths and the encoded null byte must give 400, not the 404 of a
  // file that is merely absent. An empty type means that the type is not checked.
  for (const Case& c : {Case{"/", 200, "text/html; charset=utf-8"}, Case{"/sub/app.js", 200, "text/javascript; charset=utf-8"},
                        Case{"/missing.js", 404, ""}, Case{"/../etc/passwd", 400, ""},
                        Case{"/sub/%2e%2e/%2e%2e/etc/passwd", 400, ""}, Case{"/%00", 400, ""}}) {
    SCOPED_TRACE(c.path);
    const auto answer = get(origin + c.path);
    EXPECT_EQ(answer.status, c.status);
    if (!c.type.empty()) EXPECT_EQ(answer.type, c.type);
  }
  // Another name for this machine (a site that rebinds its name) gets nothing.
  EXPECT_EQ(get(origin + "/", "evil.example:" + std::to_string(page->server().port())).status, 403);
  // The one other name expected to work, with the same port.
  EXPECT_EQ(get(origin + "/", "localhost:" + std::to_string(page->server().port())).status, 200);
  EXPECT_THAT(page->server().pageUrl(), ::testing::StartsWith(origin + "/?token="));
  EXPECT_GE(page->server().token().size(), 24U);
}

// The first case connects with everything right; each later case spoils either the token or the
// origin and leaves the other right, so a refusal points at one check.
TEST_F(PageFixture, RefusesASocketWithoutTheTokenOrFromAnotherOrigin) {
  struct Case {
    std::string name;
    std::string origin;
    std::optional<std::string> token;
    bool opens;
  };
  const std::string own = page->server().origin();
  const std::string token = page->server().token();
  // The wrong token keeps the length and changes the first character: a token starting with "x"
  // gets "y", any other gets "x", so it can never equal the real one. The prefix case lacks only
  // the last character, which a comparison limited to the length received would let through.
  for (const Case& c : {Case{"own page", own, std::nullopt, true},
                        Case{"wrong token", own, std::string(token[0] == 'x' ? "y" : "x") + token.substr(1), false},
                        Case{"no token", own, std::string(), false},
                        Case{"token prefix", own, token.substr(0, token.size() - 1), false},
                        Case{"other origin", "http://evil.example", std::nullopt, false},
                        Case{"other port", "http://127.0.0.1:1", std::nullopt, false},
                        Case{"no origin", "null", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    auto client = connect(c.origin, c.token);
    EXPECT_EQ(client != nullptr, c.opens);
    if (client) {
      // The count follows the connection with a delay in both directions, so opening and closing
      // are each waited for.
      EXPECT_TRUE(waitFor(tester.loop(), [&] { return page->connectedPages() == 1; }));
      client->socket->close();
      EXPECT_TRUE(waitFor(tester.loop(), [&] { return page->connectedPages() == 0; }));
    }
  }
}

// Follows three frames on the first connection: the whole, a delta after a change, and one more
// when a second page joins. A PageModel applies them in order and must match the tester's display
// list after each of the first two; after the third it must match the model built from the late
// page's single frame.
TEST_F(PageFixture, APageGetsTheWholeFrameThenWhatChangedAndALatePageTheWholeAgain) {
  showScene();
  auto first = connect();
  ASSERT_TRUE(first);
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return first->count("frame") == 1 && first->count("semantics") == 1; }));
  testing::PageModel model;
  model.apply(first->ofType("frame")[0]);
  EXPECT_TRUE(first->ofType("frame")[0]["full"].get<bool>());
  EXPECT_EQ(model.items(), tk::toJson(tester.displayList())["items"]);

  // Works on a copy and sets it back through the notifier. One row and the image flag differ,
  // which leaves the rest of the scene unchanged for the delta to omit.
  auto next = scene.value();
  next.rows[3].second = 0xFF00AA00;
  next.image = true;
  scene.setValue(next);
  tester.pump();
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return first->count("frame") == 2; }));
  const auto delta = first->ofType("frame")[1];
  EXPECT_FALSE(delta["full"].get<bool>());
  // A delta has meaning only on top of the frame before it, so it goes into the model that already
  // holds the first one.
  model.apply(delta);
  EXPECT_EQ(model.items(), tk::toJson(tester.displayList())["items"]);

  auto late = connect();
  ASSERT_TRUE(late);
  // The late page's arrival also brings the first page a third frame, so both counts are waited
  // for.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return late->count("frame") == 1 && first->count("frame") == 3; }));
  testing::PageModel lateModel;
  lateModel.apply(late->ofType("frame")[0]);
  EXPECT_TRUE(late->ofType("frame")[0]["full"].get<bool>());
  EXPECT_EQ(lateModel.items(), tk::toJson(tester.displayList())["items"]);
  model.apply(first->ofType("frame")[2]);
  EXPECT_EQ(model.items(), lateModel.items());
}

// Sends messages that are wrong in one way each, expects one error for each, and compares the
// binding's state with what it was before. Valid messages on the same connection follow.
TEST_F(PageFixture, AMalformedMessageIsAnsweredWithAnErrorAndChangesNothing) {
  int taps = 0;
  tester.pumpWidget(tk::GestureDetector({.onTap = [&] { ++taps; }}, tk::Box({.color = tk::Color(0xFF336699)})));
  auto client = connect();
  ASSERT_TRUE(client);
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("frame") == 1; }));
  // Taken before anything is sent, as the reference for the comparison below.
  const auto metrics = tester.binding().metrics();
  const auto locales = tester.binding().deviceLocales();
  // Runs from text that is not JSON, through JSON that is no object and a missing, non-string or
  // unknown type, to known types with bad fields. Pointer 99 is released without having been
  // pressed. Several metrics messages carry a valid size and one bad optional field, so a handler
  // that applied the size before checking the rest would change the metrics and fail the test.
  const std::vector<std::string> malformed = {
      "not json",
      "[1, 2]",
      R"({"kind": "pointerDown"})",
      R"({"type": 7})",
      R"({"type": "nobody"})",
      R"({"type": "input"})",
      R"({"type": "input", "kind": "levitate"})",
      R"({"type": "input", "kind": "pointerDown", "pointer": 1, "x": "10", "y": 10})",
      R"({"type": "input", "kind": "pointerUp", "pointer": 99, "x": 10, "y": 10})",
      R"({"type": "input", "kind": "wheel", "x": 10, "y": 10})",
      R"({"type": "input", "kind": "edit", "field": 1, "text": "x"})",
      R"({"type": "metrics", "width": -390, "height": 844, "dpr": 3})",
      R"({"type": "metrics", "width": 390, "height": 844, "dpr": 3, "brightness": "purple"})",
      R"({"type": "metrics", "width": 390, "height": 844, "dpr": 3, "safeArea": [0, 47]})",
      R"({"type": "lifecycle", "state": "asleep"})",
      R"({"type": "locales", "locales": []})",
      R"({"type": "locales", "locales": "en-US"})",
  };
  // Sent as raw text, since the first entry could not be built as a JSON value.
  for (const auto& text : malformed) client->socket->send(text);
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("error") == malformed.size(); }));
  // Gives a tap or a state change that slipped through the chance to take effect before the
  // checks.
  tester.pump();
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(tester.binding().metrics(), metrics);
  EXPECT_EQ(tester.binding().deviceLocales(), locales);
  EXPECT_EQ(tester.binding().lifecycleState(), tk::AppLifecycleState::resumed);
  for (const auto& error : client->ofType("error")) EXPECT_FALSE(error.value("message", "").empty());

  // The connection stays usable: a well-formed message still works.
  client->send({{"type", "metrics"}, {"width", 400}, {"height", 800}, {"dpr", 2}, {"brightness", "dark"}});
  client->send({{"type", "locales"}, {"locales", {"fr-CH", "??", "en"}}});
  // The locales were sent last and messages run in order, so once they show, the metrics sent
  // before them have been applied too.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return tester.binding().deviceLocales().size() == 2; }));
  EXPECT_EQ(tester.binding().metrics().size, (tk::Size{400, 800}));
  EXPECT_EQ(tester.binding().metrics().platformBrightness, tk::Brightness::dark);
  EXPECT_EQ(tester.binding().deviceLocales().front(), tk::Locale("fr", "CH"));
}

// Registers two handlers by message type and a connect listener, all before the page connects, so
// the listener runs for this very connection.
TEST_F(PageFixture, AnEndHearsItsKindAndAFailingHandlerIsAnError) {
  tester.pumpWidget(tk::Box({.color = tk::Color(0xFF336699)}));
  std::vector<json> heard;
  page->setHandler("links", [&](const json& m) { heard.push_back(m); });
  // The message sent below has only a type, so at() throws. The test expects the exception to
  // reach the page as an error whose "about" names the type, with the connection still in use.
  page->setHandler("share", [](const json& m) { (void)m.at("missing").get<int>(); });
  int connects = 0;
  page->addConnectListener([&] {
    ++connects;
    page->send({{"type", "links"}, {"state", "ready"}});
  });
  auto client = connect();
  ASSERT_TRUE(client);
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("links") == 1; }));
  EXPECT_EQ(connects, 1);
  // The connect listeners speak after the whole frame.
  EXPECT_EQ(client->received.front()["type"], "frame");
  client->send({{"type", "links"}, {"url", "quorvel://sheets"}});
  client->send({{"type", "share"}});
  // Both results are waited for together: the handled message and the failure come from separate
  // messages.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return heard.size() == 1 && client->count("error") == 1; }));
  EXPECT_EQ(heard[0]["url"], "quorvel://sheets");
  EXPECT_EQ(client->ofType("error")[0]["about"], "share");
}

// Sends one bad press, then a good press and release. The listener must hear two kinds and the
// page one error, which shows that a refused input is not announced.
TEST_F(PageFixture, InputListenersHearOnlyTheInputThePageCoreRan) {
  tester.pumpWidget(tk::Box({.color = tk::Color(0xFF336699)}));
  std::vector<std::string> heard;
  page->addInputListener([&](const json& m) { heard.push_back(m.value("kind", "")); });
  auto client = connect();
  ASSERT_TRUE(client);
  // x is a string here, the same fault as in the malformed list. It goes first, so it has been
  // dealt with by the time the two good ones are heard.
  client->socket->send(R"({"type": "input", "kind": "pointerDown", "pointer": 1, "x": "10", "y": 10})");
  client->send({{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 1}, {"x", 10}, {"y", 10}});
  client->send({{"type", "input"}, {"kind", "pointerUp"}, {"pointer", 1}, {"x", 10}, {"y", 10}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return heard.size() == 2 && client->count("error") == 1; }));
  EXPECT_THAT(heard, ::testing::ElementsAre("pointerDown", "pointerUp"));
}

struct InputCase {
  std::string name;
  std::vector<json> messages;
};

// Two boxes, each 100 high, record their own name when tapped. A tap from the page and one from
// the tester at the same point must leave the same name.
TEST_F(PageFixture, APageTapRunsWhatTheTesterTapRuns) {
  std::vector<std::string> taps;
  tester.pumpWidget(tk::Column({tk::SizedBox({390, 100}, tk::GestureDetector({.onTap = [&] { taps.push_back("top"); }},
                                                                              tk::Box({.color = tk::Color(0xFF0000FF)}))),
                                tk::SizedBox({390, 100}, tk::GestureDetector({.onTap = [&] { taps.push_back("bottom"); }},
                                                                              tk::Box({.color = tk::Color(0xFF00FF00)})))}));
  const auto bottom = tester.rectOf(tk::find::byType<tk::GestureDetector>().at(1));
  auto client = connect();
  ASSERT_TRUE(client);
  // 20 and 30 lie inside the 390 by 100 box, so the point belongs to the second detector and not
  // to the one above it.
  const double x = bottom.left + 20;
  const double y = bottom.top + 30;
  client->send({{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 1}, {"x", x}, {"y", y}});
  client->send({{"type", "input"}, {"kind", "pointerUp"}, {"pointer", 1}, {"x", x}, {"y", y}});
  // The page's tap must be recorded before the tester's runs; otherwise the order in the list
  // would prove nothing.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return !taps.empty(); }));
  // The tester's tap at the same point runs the same handler.
  EXPECT_TRUE(tester.tapAt({x, y}));
  EXPECT_THAT(taps, ::testing::ElementsAre("bottom", "bottom"));
  EXPECT_EQ(client->count("error"), 0U);
}

// A drag and a wheel step are checked against exact offsets, the second starting from where the
// first left the list.
TEST_F(PageFixture, ADragOrTheWheelOnAListMovesItsOffset) {
  showScene();
  auto client = connect();
  ASSERT_TRUE(client);
  const auto list = tester.rectOf(tk::find::byType<tk::ListView>());
  const double x = list.left + 100;
  const double y = list.top + 300;
  client->send({{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 3}, {"x", x}, {"y", y}});
  // Six moves of 20 each bring the pointer from y to y - 120. Dragging up scrolls down, so the
  // offset should reach 120.
  for (int step = 1; step <= 6; ++step) {
    client->send({{"type", "input"}, {"kind", "pointerMove"}, {"pointer", 3}, {"x", x}, {"y", y - step * 20}});
  }
  // Released at the last position and with zero velocity, so no fling carries the list past 120.
  client->send({{"type", "input"}, {"kind", "pointerUp"}, {"pointer", 3}, {"x", x}, {"y", y - 120}, {"vx", 0}, {"vy", 0}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return controller.offset() == 120; }, std::chrono::seconds(2)))
      << controller.offset();
  // The wheel adds its dy to the offset already reached: 120 + 40 = 160.
  client->send({{"type", "input"}, {"kind", "wheel"}, {"x", x}, {"y", y}, {"dx", 0}, {"dy", 40}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return controller.offset() == 160; })) << controller.offset();
  EXPECT_EQ(client->count("error"), 0U);
}

// Follows the "textInput" messages through which the page learns which field has the focus. The
// field id in the latest one must accompany each edit, and an edit with an id that is no longer
// current is refused. The second half repeats this with an obscured field and checks that its text
// stays out of what the page receives.
TEST_F(PageFixture, TypingThroughThePageInputElementEditsTheFocusedField) {
  tester.pumpWidget(tk::Column({tk::TextField({.controller = &name, .decoration = {.hintText = "Name"}}),
                                tk::TextField({.controller = &password,
                                               .obscureText = true,
                                               .decoration = {.hintText = "Password"}})}));
  auto client = connect();
  ASSERT_TRUE(client);
  // A page is told about the text input on connecting even if nothing has the focus; the field is
  // null then.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("textInput") == 1; }));
  EXPECT_TRUE(client->ofType("textInput").back()["field"].is_null());

  // Only sends the press and the release at the field's centre. The caller waits for the focus to
  // move.
  auto tapField = [&](int index) {
    const auto centre = tester.positionOf(tk::find::byType<tk::TextField>().at(index));
    client->send({{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 1}, {"x", centre.dx}, {"y", centre.dy}});
    client->send({{"type", "input"}, {"kind", "pointerUp"}, {"pointer", 1}, {"x", centre.dx}, {"y", centre.dy}});
  };
  tapField(0);
  // Pumps on every check, so that the focus change can be built and reported while the test waits.
  ASSERT_TRUE(waitFor(tester.loop(), [&] {
    tester.pump();
    return !client->ofType("textInput").back()["field"].is_null();
  }));
  auto input = client->ofType("textInput").back();
  // The rectangle travels as left, top, width and height, in that order, not as two corners.
  EXPECT_EQ(input["rect"], json::array({tester.rectOf(tk::find::byType<tk::TextField>().at(0)).left,
                                        tester.rectOf(tk::find::byType<tk::TextField>().at(0)).top,
                                        tester.rectOf(tk::find::byType<tk::TextField>().at(0)).width,
                                        tester.rectOf(tk::find::byType<tk::TextField>().at(0)).height}));
  // This form of edit carries the whole text. Selection 3, 3 is a caret behind its three
  // characters.
  client->send({{"type", "input"}, {"kind", "edit"}, {"field", input["field"]}, {"text", "Ada"}, {"selection", {3, 3}}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return name.text() == "Ada"; }));
  tester.pump();
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->ofType("textInput").back().value("text", "") == "Ada"; }));
  // A selection past the text is refused whole.
  client->send({{"type", "input"}, {"kind", "edit"}, {"field", input["field"]}, {"text", "Ada L"}, {"selection", {9, 9}}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("error") == 1; }));
  // The new text was valid by itself, but the selection 9 exceeds its five characters, so neither
  // was applied.
  EXPECT_EQ(name.text(), "Ada");

  tapField(1);
  ASSERT_TRUE(waitFor(tester.loop(), [&] {
    tester.pump();
    return client->ofType("textInput").back().value("obscure", false);
  }));
  // Read after the focus has moved: each field has an id of its own, which is how the stale edit
  // below can be recognised.
  const auto secretField = client->ofType("textInput").back()["field"];
  EXPECT_NE(secretField, input["field"]);
  // An edit aimed at the field that lost the focus edits nothing.
  client->send({{"type", "input"}, {"kind", "edit"}, {"field", input["field"]}, {"text", "Bob"}});
  // Keys go one at a time as "insert", with no text sent along. Eight are inserted and the
  // deletion after them removes the last, leaving seven characters.
  for (const char* key : {"h", "u", "n", "t", "e", "r", "2", "x"}) {
    client->send({{"type", "input"}, {"kind", "edit"}, {"field", secretField}, {"insert", key}});
  }
  client->send({{"type", "input"}, {"kind", "edit"}, {"field", secretField}, {"deleteBackward", true}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return password.text() == "hunter2"; })) << password.text();
  tester.pump();
  // Messages run in order: the stale edit was refused before the keystrokes ran.
  EXPECT_EQ(name.text(), "Ada");
  // The first error came from the selection past the text, the second from the stale edit.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return client->count("error") == 2; }));
  // The secret never travels to the page, in any message.
  for (const auto& message : client->received) EXPECT_EQ(message.dump().find("hunter"), std::string::npos);
  // "done" on the focused field gives up the focus, which the page sees as a null field again.
  client->send({{"type", "input"}, {"kind", "action"}, {"field", secretField}, {"action", "done"}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] {
    tester.pump();
    return client->ofType("textInput").back()["field"].is_null();
  }));
}

// Mounts a plain text field above a document editor and works on the editor through the page:
// caret, whole-text edits, composing, refused input and a key. The focus then moves to the plain
// field, and what still aims at the editor must fail.
TEST_F(PageFixture, ThePageTypesIntoADocumentEditorAndItsShiftEnterArrivesAsAKey) {
  namespace ed = tk::editor;
  auto editor = ed::Editor::create(
      std::make_shared<ed::Document>(std::vector<ed::NodePtr>{ed::ParagraphNode::make("p1", ed::AttributedText("Hello world"))}),
      std::make_shared<ed::DocumentComposer>());
  tk::GlobalKey<ed::DocumentLayout> layout;
  tester.pumpWidget(tk::Column({tk::TextField({.controller = &name, .decoration = {.hintText = "Title"}}),
                                tk::Expanded(ed::DocumentEditor({.editor = editor, .layoutKey = layout}))}));
  // Looks the node up again on each call, so it reads the document as it is after the latest edit.
  auto paragraph = [&] {
    return std::dynamic_pointer_cast<const ed::TextNode>(editor->document().nodeById("p1"))->text().text();
  };
  auto client = connect();
  ASSERT_TRUE(client);
  auto tap = [&](tk::Offset at) {
    client->send({{"type", "input"}, {"kind", "pointerDown"}, {"pointer", 1}, {"x", at.dx}, {"y", at.dy}});
    client->send({{"type", "input"}, {"kind", "pointerUp"}, {"pointer", 1}, {"x", at.dx}, {"y", at.dy}});
  };
  // Waits until the latest "textInput" message satisfies the condition; earlier ones are ignored,
  // since they describe a state that has passed.
  auto shown = [&](const std::function<bool(const json&)>& wanted) {
    return waitFor(tester.loop(), [&] {
      tester.pump();
      const auto all = client->ofType("textInput");
      return !all.empty() && wanted(all.back());
    });
  };
  // The client keeps its errors, so the count is a running total for the whole test.
  auto errorsReach = [&](std::size_t count) {
    return waitFor(tester.loop(), [&] { return client->count("error") == count; });
  };

  // A tap in the text places the caret and focuses the editor: the page gets its input.
  const auto caret = layout.currentState()->caretRect(ed::DocumentPosition::text("p1", 5));
  ASSERT_TRUE(caret);
  // Half a unit right of the caret position and halfway down its height, so the tap lands on the
  // line next to offset 5.
  tap({caret->left + 0.5, caret->top + caret->height / 2});
  ASSERT_TRUE(shown([](const json& m) { return m.value("keys", false); }));
  auto input = client->ofType("textInput").back();
  // The text shown to the page begins with this extra character, so offsets there are one higher
  // than in the paragraph: the caret at 5 is reported as 6.
  const std::string lead(ed::kImeLeadingCharacter);
  EXPECT_EQ(input["text"], lead + "Hello world");
  EXPECT_EQ(input["selection"], json::array({6, 6}));
  EXPECT_EQ(input["multiline"], true);
  EXPECT_EQ(input["action"], "newline");
  const auto editorField = input["field"];

  // Leaves "composing" out altogether when none is given, which ends a composition under way.
  auto edit = [&](const std::string& text, json selection, json composing = nullptr) {
    json m = {{"type", "input"}, {"kind", "edit"}, {"field", editorField}, {"text", text}, {"selection", selection}};
    if (!composing.is_null()) m["composing"] = composing;
    client->send(m);
  };
  edit(lead + "Hello, world", {7, 7});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return paragraph() == "Hello, world"; })) << paragraph();
  // The input method composes "wo" at the end: the page is shown the composing range.
  edit(lead + "Hello, worldwo", {15, 15}, {13, 15});
  ASSERT_TRUE(shown([](const json& m) { return m.contains("composing"); }));
  // One leading character and the 12 of "Hello, world" put the start of "wo" at 13 and its end at
  // 15.
  EXPECT_EQ(client->ofType("textInput").back()["composing"], json::array({13, 15}));
  edit(lead + "Hello, worldwo", {15, 15});
  ASSERT_TRUE(shown([](const json& m) { return !m.contains("composing"); }));

  // With the leading character the texts are 2 and 4 long: selection end 3 and composing end 9 lie
  // past them, and the range 3 to 1 runs backwards. Tab is not a key the editor takes from the
  // page, and "shift" must be a boolean.
  const std::vector<json> refused = {
      {{"kind", "edit"}, {"text", lead + "x"}, {"selection", {0, 3}}},
      {{"kind", "edit"}, {"text", lead + "xyz"}, {"selection", {4, 4}}, {"composing", {3, 1}}},
      {{"kind", "edit"}, {"text", lead + "xyz"}, {"selection", {4, 4}}, {"composing", {1, 9}}},
      {{"kind", "key"}, {"key", "Tab"}},
      {{"kind", "key"}, {"key", "Enter"}, {"shift", "yes"}},
  };
  // Copies each entry to add what they share; without the type and the field id they would be
  // refused for the wrong reason.
  for (auto m : refused) {
    m["type"] = "input";
    m["field"] = editorField;
    client->send(m);
  }
  ASSERT_TRUE(errorsReach(refused.size()));
  EXPECT_EQ(paragraph(), "Hello, worldwo");

  // Shift+Enter breaks the line inside the paragraph.
  client->send({{"type", "input"}, {"kind", "key"}, {"field", editorField}, {"key", "Enter"}, {"shift", true}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return paragraph() == "Hello, worldwo\n"; })) << paragraph();
  ASSERT_TRUE(shown([&](const json& m) { return m.value("text", "") == lead + "Hello, worldwo\n"; }));

  // The title field takes the focus: what is aimed at the editor now edits nothing.
  tap(tester.positionOf(tk::find::byType<tk::TextField>()));
  // A null field would only show that the editor lost the focus; the test needs the other field to
  // have gained it.
  ASSERT_TRUE(shown([&](const json& m) { return !m["field"].is_null() && m["field"] != editorField; }));
  const auto titleField = client->ofType("textInput").back()["field"];
  EXPECT_FALSE(client->ofType("textInput").back().contains("keys"));
  edit(lead + "Lost", {5, 5});
  client->send({{"type", "input"}, {"kind", "key"}, {"field", editorField}, {"key", "Enter"}, {"shift", true}});
  // A field without a key handler takes no keys.
  client->send({{"type", "input"}, {"kind", "key"}, {"field", titleField}, {"key", "Enter"}, {"shift", true}});
  // Three more errors: the edit and the key aimed at the editor, and the key aimed at the title
  // field. With the five from before, that makes eight.
  ASSERT_TRUE(errorsReach(refused.size() + 3));
  tester.pump();
  EXPECT_EQ(paragraph(), "Hello, worldwo\n");
  EXPECT_EQ(name.text(), "");
  // Unmounted while the editor is alive.
  tester.pumpWidget(tk::SizedBox({1, 1}));
}

// Two different messages must have the same effect. Each pass pushes a route on top of home, sends
// one of them and waits until home is the only route left.
TEST_F(PageFixture, EscapeAndTheBrowsersBackAreTheBackGesture) {
  auto& key = navigator;
  tester.pumpWidget(tk::Navigator({.home = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("home")); }}, key));
  auto client = connect();
  ASSERT_TRUE(client);
  for (const json& back : {json{{"type", "input"}, {"kind", "key"}, {"key", "Escape"}},
                           json{{"type", "input"}, {"kind", "back"}}}) {
    SCOPED_TRACE(back.dump());
    auto pushed = key.currentState()->pushRoute(tk::PageRoute::create(
        {.builder = [](tk::BuildContext&) { return tk::WidgetPtr(tk::Text("details")); }, .name = "details"}));
    // Lets the push finish before going back, and the same call at the end of the pass lets the
    // pop finish before the next push.
    tester.pumpAndSettle();
    ASSERT_TRUE(key.currentState()->canPop());
    client->send(back);
    ASSERT_TRUE(waitFor(tester.loop(), [&] { return !key.currentState()->canPop(); }));
    tester.pumpAndSettle();
  }
  EXPECT_EQ(client->count("error"), 0U);
}

// The state is already resumed at the start, so hidden is waited for first; otherwise the second
// check could pass before any message had run.
TEST_F(PageFixture, VisibilityDrivesTheLifecycle) {
  tester.pumpWidget(tk::Box({.color = tk::Color(0xFF336699)}));
  auto client = connect();
  ASSERT_TRUE(client);
  client->send({{"type", "lifecycle"}, {"state", "hidden"}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return tester.binding().lifecycleState() == tk::AppLifecycleState::hidden; }));
  client->send({{"type", "lifecycle"}, {"state", "resumed"}});
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return tester.binding().lifecycleState() == tk::AppLifecycleState::resumed; }));
}

}  // namespace
}  // namespace host
