// The real worker: node with MathJax from the root node_modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/maths/mathjax_typesetter.hpp"
#include "platform/maths/node_math_worker.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"

namespace {

class MathJaxWorkerTest : public ::testing::Test {
 protected:
  // Without the two environment variables or an installed mathjax-full, the tests of this fixture
  // are skipped instead of failing. The null checks come first because building a path from a null
  // pointer would be undefined.
  void SetUp() override {
    const char* modules = std::getenv("QUORVEL_NODE_MODULES");
    const char* script = std::getenv("QUORVEL_MATHS_WORKER");
    if (modules == nullptr || script == nullptr || !std::filesystem::exists(std::filesystem::path(modules) / "mathjax-full")) {
      GTEST_SKIP() << "mathjax-full is not installed (scripts/install-deps.sh)";
    }
    typesetter = std::make_unique<platform::MathJaxTypesetter>(platform::MathJaxTypesetterOptions{
        .launcher = platform::NodeMathWorker::launcher({.script = script, .nodeModules = modules})});
  }
  void TearDown() override { typesetter.reset(); }

  // Runs the loop until the future completes, so callers get it already settled and can check its
  // result straight away. Size and colour are fixed at 20 and black; inkOf counts on the dark
  // colour.
  tk::Future<tk::TypesetMath> typeset(const std::string& source, bool display = false) {
    auto f = typesetter->typeset({source, display, 20, tk::colors::black});
    loop.runUntil([&] { return f.isDone(); });
    return f;
  }

  // The declaration order matters: the loop refers to the clock, so the clock has to be built
  // before it and destroyed after it.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::unique_ptr<platform::MathJaxTypesetter> typesetter;
};

// Dark pixels of the formula drawn as the toolkit draws it.
int inkOf(const tk::TypesetMath& formula) {
  // The canvas is 4 units larger each way and the formula sits at (2, 2), which leaves an even
  // margin of 2. A 30 by 20 formula gets a 34 by 24 canvas.
  tk::DisplayList list;
  list.size = {formula.size.width + 4, formula.size.height + 4};
  list.background = tk::colors::white;
  list.items.push_back(tk::DrawImage{.image = formula.image,
                                     .src = {0, 0, formula.size.width, formula.size.height},
                                     .dst = {2, 2, formula.size.width, formula.size.height}});
  const auto image = tk::rasterize(list, 2.0);
  int ink = 0;
  for (int y = 0; y < image.height; ++y) {
    // Black on white has equal channels, so the red one alone tells ink from background.
    for (int x = 0; x < image.width; ++x) ink += image.pixel(x, y).red() < 128 ? 1 : 0;
  }
  return ink;
}

// Checks inline, chemistry, unit and display formulas for a plausible size, a baseline strictly
// inside the height and visible ink, so an SVG that is well formed but blank would fail too.
TEST_F(MathJaxWorkerTest, TypesetsFractionsAndChemistryIntoDrawableSvg) {
  // The first entry spells out std::pair so that the element type can be deduced; the bare braces
  // after it convert to that type.
  for (const auto& [source, display] : {std::pair{"\\frac{a}{b}", false}, {"\\ce{H2O}", false}, {"\\pu{123 kJ/mol}", false},
                                        {"\\sum_{i=1}^{n} i", true}}) {
    SCOPED_TRACE(source);
    const auto f = typeset(source, display);
    ASSERT_TRUE(f.isDone());
    // Has to stop the test here, as get() throws on a failed future.
    ASSERT_FALSE(f.hasError());
    const auto& formula = f.get();
    EXPECT_GT(formula.size.width, 0);
    EXPECT_GT(formula.size.height, 0);
    EXPECT_GT(formula.baseline, 0);
    EXPECT_LT(formula.baseline, formula.size.height);
    EXPECT_EQ(formula.image->svg.rfind("<svg width=", 0), 0u);
    EXPECT_GT(inkOf(formula), 20);
  }
  EXPECT_EQ(typesetter->workersStarted(), 1);  // one long-lived worker
}

// The first two sources leave a brace open and the third uses an unknown macro. The last two are
// well-formed TeX that is refused all the same.
TEST_F(MathJaxWorkerTest, RefusesBrokenOrForbiddenSources) {
  for (const auto* source : {"\\frac{a}{", "\\ce{H2O", "\\undefinedmacro", "\\href{javascript:alert(1)}{x}",
                             "\\newcommand{\\x}{1}\\x"}) {
    SCOPED_TRACE(source);
    const auto f = typeset(source);
    ASSERT_TRUE(f.isDone());
    EXPECT_TRUE(f.hasError());
  }
  // Refusals leave the worker running.
  EXPECT_FALSE(typeset("x^2").hasError());
  EXPECT_EQ(typesetter->workersStarted(), 1);
}

// Stands outside the fixture, so it also runs where mathjax-full is missing. One case fails after
// the process has started, the other because it cannot start, and each has its own message,
// compared in full.
TEST(NodeMathWorker, AWorkerThatExitsOrCannotStartFailsItsFormula) {
  struct Case {
    const char* name;
    platform::NodeMathWorkerOptions options;
    const char* error;
  };
  const Case cases[] = {
      {"exits at once", {.script = "/nonexistent/mathjax_worker.cjs"}, "the typesetter stopped"},
      {"no node", {.node = "/nonexistent/node", .script = "x.cjs"},
       "cannot start the typesetter: maths worker: cannot start node: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh clock, loop and typesetter, so a failed worker cannot affect the next
    // case.
    tk::FakeClock clock;
    tk::EventLoop loop{clock};
    platform::MathJaxTypesetter typesetter{{.launcher = platform::NodeMathWorker::launcher(c.options)}};
    auto f = typesetter.typeset({"x", false, 20, tk::colors::black});
    loop.runUntil([&] { return f.isDone(); });
    ASSERT_TRUE(f.hasError());
    try {
      f.get();
    } catch (const tk::MathTypesetError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace
