/*
 * Checks the typesetter against a worker played by the test, with a fake clock in place of real
 * time. A request makes the typesetter launch a scripted worker, which records the lines sent to
 * it; the test then answers through the worker's events with draw() or reply(), or raises a fault.
 * The loop is run until idle before a result that needed the worker is read. The typesetter is
 * declared after the clock, loop and scripted workers, so it is destroyed before them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/maths/mathjax_typesetter.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Workers the test answers by hand, one at a time, as the typesetter starts them.
class ScriptedWorkers {
 public:
  class Worker final : public platform::MathWorker {
   public:
    Worker(ScriptedWorkers& owner, platform::MathWorkerEvents events) : _owner(owner), events(std::move(events)) {}
    // The typesetter destroys its old worker before it launches another. Otherwise this would
    // clear the pointer to the new one.
    ~Worker() override { _owner.current = nullptr; }
    void send(const std::string& line) override { sent.push_back(Json::parse(line)); }

   private:
    ScriptedWorkers& _owner;

   public:
    platform::MathWorkerEvents events;
    std::vector<Json> sent;
  };

  Worker* current = nullptr;
  int launches = 0;
  bool cannotStart = false;

  platform::MathWorkerLauncher launcher() {
    return [this](platform::MathWorkerEvents events) -> std::unique_ptr<platform::MathWorker> {
      // Counted before the throw, so failed starts are included here.
      ++launches;
      if (cannotStart) throw std::runtime_error("node: not found");
      auto worker = std::make_unique<Worker>(*this, std::move(events));
      current = worker.get();
      return worker;
    };
  }
  const Json& last() const { return current->sent.back(); }
  std::size_t sentCount() const { return current != nullptr ? current->sent.size() : 0; }
  void reply(const std::string& line) { current->events.onLine(line); }
  // Answers the latest line sent, so at least one must have gone out. Sizes are in ems: the
  // defaults give 16 by 20 at font size 20.
  void draw(double width = 0.8, double height = 1.0, double ascent = 0.7) {
    reply(Json{{"id", last()["id"]},
               {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -700 800 1000\"><path d=\"M0 0H800\"/></svg>"},
               {"width", width},
               {"height", height},
               {"ascent", ascent}}
              .dump());
  }
};

class MathJaxTypesetterTest : public ::testing::Test {
 public:
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  ScriptedWorkers workers;
  platform::MathJaxTypesetter typesetter{{.launcher = workers.launcher(), .timeout = 5s}};

  static tk::MathRequest request(std::string source, double size = 20) {
    return {std::move(source), false, size, tk::Color(0xFF112233)};
  }
  // Gives the message of a failed future as text, so that a test can compare it. Other exception
  // types pass through.
  static std::string errorOf(const tk::Future<tk::TypesetMath>& f) {
    try {
      f.get();
    } catch (const tk::MathTypesetError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(MathJaxTypesetterTest, AnswersComeSizedColouredAndAreKeptByRequest) {
  auto first = typesetter.typeset(request("\\frac{a}{b}"));
  EXPECT_FALSE(first.isDone());
  ASSERT_EQ(workers.sentCount(), 1u);
  EXPECT_EQ(workers.last()["tex"], "\\frac{a}{b}");
  EXPECT_EQ(workers.last()["display"], false);

  workers.draw(0.8, 1.0, 0.7);
  loop.runUntilIdle();
  ASSERT_TRUE(first.isDone());
  const auto formula = first.get();
  EXPECT_EQ(formula.size, (tk::Size{16, 20}));  // ems times the font size
  EXPECT_DOUBLE_EQ(formula.baseline, 14);
  EXPECT_EQ(formula.image->naturalSize, formula.size);
  // The colour 0xFF112233 becomes 17, 34, 51 at full opacity. The worker's own attributes follow,
  // beginning with xmlns.
  EXPECT_EQ(formula.image->svg.rfind("<svg width=\"16.000\" height=\"20.000\" color=\"rgba(17,34,51,1.000)\" xmlns=", 0), 0u)
      << formula.image->svg;
  const std::string prefix = "data:image/svg+xml;base64,";
  ASSERT_EQ(formula.image->source.rfind(prefix, 0), 0u);
  EXPECT_EQ(tk::base64Decode(formula.image->source.substr(prefix.size())), formula.image->svg);
  EXPECT_GT(typesetter.currentBytes(), 0u);

  // The same request is answered at once with the same drawing; another size
  // or colour is drawn from the kept answer without asking the worker again.
  auto again = typesetter.typeset(request("\\frac{a}{b}"));
  ASSERT_TRUE(again.isDone());
  // Compares the shared pointers, so this is the same image object and not merely an equal one.
  EXPECT_EQ(again.get().image, formula.image);
  auto larger = typesetter.typeset({"\\frac{a}{b}", false, 30, tk::colors::white});
  ASSERT_TRUE(larger.isDone());
  EXPECT_EQ(larger.get().size, (tk::Size{24, 30}));
  EXPECT_NE(larger.get().image->svg.find("color=\"rgba(255,255,255,1.000)\""), std::string::npos);
  EXPECT_EQ(workers.sentCount(), 1u);
  // Display style is another formula.
  EXPECT_FALSE(typesetter.typeset({"\\frac{a}{b}", true, 20, tk::colors::black}).isDone());
  EXPECT_EQ(workers.sentCount(), 2u);
  EXPECT_EQ(workers.launches, 1);
}

// Three requests make two lines: "b" queues behind "a", while the larger "a" joins the job already
// out and is drawn from its answer at 0.8 × 40 = 32 wide.
TEST_F(MathJaxTypesetterTest, OneFormulaAtATimeAndRequestsForItShareItsAnswer) {
  auto a = typesetter.typeset(request("a"));
  auto b = typesetter.typeset(request("b"));
  auto aLarger = typesetter.typeset(request("a", 40));
  ASSERT_EQ(workers.sentCount(), 1u);

  workers.draw();
  loop.runUntilIdle();
  ASSERT_TRUE(a.isDone() && aLarger.isDone());
  EXPECT_EQ(aLarger.get().size, (tk::Size{32, 40}));
  EXPECT_FALSE(b.isDone());
  ASSERT_EQ(workers.sentCount(), 2u);
  EXPECT_EQ(workers.last()["tex"], "b");
  EXPECT_NE(workers.current->sent[0]["id"], workers.last()["id"]);
  EXPECT_FALSE(typesetter.idle());
  workers.draw();
  loop.runUntilIdle();
  EXPECT_TRUE(b.isDone());
  EXPECT_TRUE(typesetter.idle());
}

// Refusals depend on the formula and are answered from memory the second time. The other faults
// lose the worker, so the same source must reach a new one and succeed there.
TEST_F(MathJaxTypesetterTest, ARefusalIsKeptAndAFailedWorkerIsStartedAgain) {
  struct Case {
    const char* name;
    std::function<void(MathJaxTypesetterTest&)> fault;
    std::string error;
    bool refusal;  // kept: asking again fails at once
  };
  const std::vector<Case> cases{
      {"refused", [](auto& t) { t.workers.reply(Json{{"id", t.workers.last()["id"]}, {"error", "Missing close brace"}}.dump()); },
       "Missing close brace", true},
      {"unsafe drawing",
       [](auto& t) {
         t.workers.reply(Json{{"id", t.workers.last()["id"]}, {"svg", "<svg onload=\"alert(1)\"/>"}, {"width", 1},
                              {"height", 1}, {"ascent", 1}}
                             .dump());
       },
       "unexpected drawing", true},
      {"exited", [](auto& t) { t.workers.current->events.onExit(); }, "the typesetter stopped", false},
      {"silent", [](auto& t) { t.clock.advance(5s); }, "no answer from the typesetter in time", false},
      {"garbled", [](auto& t) { t.workers.reply("Segmentation fault"); }, "unreadable answer from the typesetter", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // A source of its own for each case, so that no refusal or drawing kept from an earlier one
    // answers it.
    const std::string source = "x_" + std::to_string(i);
    const int launches = workers.launches;
    auto failed = typesetter.typeset(request(source));
    ASSERT_NE(workers.current, nullptr);
    c.fault(*this);
    loop.runUntilIdle();
    ASSERT_TRUE(failed.isDone());
    EXPECT_EQ(errorOf(failed), c.error);

    auto again = typesetter.typeset(request(source));
    if (c.refusal) {
      ASSERT_TRUE(again.isDone());
      EXPECT_EQ(errorOf(again), c.error);
      continue;
    }
    EXPECT_EQ(workers.launches, launches + 1);  // a new worker for the next formula
    // The new worker's list starts empty, so this one line is the repeated request.
    ASSERT_EQ(workers.sentCount(), 1u);
    workers.draw();
    loop.runUntilIdle();
    ASSERT_TRUE(again.isDone());
    EXPECT_FALSE(again.hasError());
  }
  // The deadline of an answered formula never fires later.
  clock.advance(1min);
  // A deadline left running would have restarted the typesetter and destroyed the worker, leaving
  // this null.
  EXPECT_NE(workers.current, nullptr);
}

// A failed start completes the future within typeset() itself, without the loop running. It is not
// kept as a refusal, so the same source causes a second launch.
TEST_F(MathJaxTypesetterTest, AWorkerThatCannotStartFailsItsFormulaAndIsTriedAgain) {
  workers.cannotStart = true;
  auto failed = typesetter.typeset(request("x"));
  ASSERT_TRUE(failed.isDone());
  EXPECT_EQ(errorOf(failed), "cannot start the typesetter: node: not found");

  workers.cannotStart = false;
  auto next = typesetter.typeset(request("x"));
  EXPECT_EQ(workers.launches, 2);
  EXPECT_EQ(workers.sentCount(), 1u);
}

TEST(MathJaxTypesetterMemory, TheLeastRecentlyUsedFormulasGoFirst) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  ScriptedWorkers workers;
  // Room for two of the scripted formulas (about 850 bytes each: the answer, the drawing and its address).
  platform::MathJaxTypesetter typesetter{{.launcher = workers.launcher(), .maximumBytes = 2000}};
  // Draws only when the worker was really asked; a kept formula comes back already done.
  auto ask = [&](const std::string& source) {
    auto f = typesetter.typeset({source, false, 20, tk::colors::black});
    if (!f.isDone()) {
      workers.draw();
      loop.runUntilIdle();
    }
    return f;
  };
  for (const auto* source : {"a", "b", "c", "d"}) EXPECT_FALSE(ask(source).hasError());
  EXPECT_LE(typesetter.currentBytes(), 2000u);
  EXPECT_GT(typesetter.currentBytes(), 0u);

  const auto sent = workers.sentCount();
  // "d" was drawn last and is still held. "a" came first and was not used again, so both its
  // drawing and its answer have gone and it costs one more line to the worker.
  EXPECT_TRUE(typesetter.typeset({"d", false, 20, tk::colors::black}).isDone());
  EXPECT_FALSE(typesetter.typeset({"a", false, 20, tk::colors::black}).isDone());
  EXPECT_EQ(workers.sentCount(), sent + 1);
}

}  // namespace
