// The hooks others put on the binding: its error handler (with a getter and
// the error's stack), persistent frame callbacks, and what a node tells of
// the children it paints.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using tk::testing::WidgetTester;

TEST(BindingHooks, TheErrorHandlerHasAGetterAndGetsTheStack) {
  // Each object is built from the one before it, so this order also makes them go in the right
  // order: binding, loop, clock.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  EXPECT_FALSE(binding.errorHandler());

  std::vector<std::string> seen;
  std::string stack;
  binding.setErrorHandler([&](const tk::ErrorDetails& details) {
    seen.push_back(tk::describeException(details.exception));
    stack = details.stack.toString();
  });
  // The error is made here without a throw statement, so the stack has to tell where it was
  // reported; it is expected to name this file.
  binding.reportError(std::make_exception_ptr(std::runtime_error("build")));
  EXPECT_EQ(seen, std::vector<std::string>{"build"});
  EXPECT_NE(stack.find("package:tk/ui/test/binding_hooks_test.cpp"), std::string::npos) << stack;

  // Keeps a copy of the first handler, to show that it still works when called by hand after it
  // has been replaced.
  const auto earlier = binding.errorHandler();
  // A callback that takes only the exception is accepted too. Its prefix tells in the list which
  // of the two handlers ran.
  binding.setErrorHandler([&](std::exception_ptr e) { seen.push_back("old form: " + tk::describeException(e)); });
  binding.reportError(std::make_exception_ptr(std::runtime_error("paint")));
  // Reaches the first lambda directly, so "again" is listed without the prefix.
  earlier({std::make_exception_ptr(std::runtime_error("again")), tk::StackTrace()});
  EXPECT_EQ(seen, (std::vector<std::string>{"build", "old form: paint", "again"}));

  // Without one, the loop's handler gets the error and the same stack.
  binding.setErrorHandler(nullptr);
  std::string loopStack;
  loop.setUncaughtErrorHandler([&](std::exception_ptr, const tk::StackTrace& trace) {
    loopStack = trace.toString();
    return true;
  });
  binding.reportError(std::make_exception_ptr(std::runtime_error("layout")));
  EXPECT_NE(loopStack.find("package:tk/ui/test/binding_hooks_test.cpp"), std::string::npos) << loopStack;
}

TEST(BindingHooks, PersistentFrameCallbacksRunAfterEveryFramesLayout) {
  WidgetTester tester;
  std::vector<double> widths;
  // Records the root's width in each frame, or -1 if there is no root, no node or no size yet. A
  // callback that ran before the first layout would therefore show up as -1.
  tester.binding().addPersistentFrameCallback([&](tk::Duration) {
    auto* root = tester.binding().rootElement();
    auto* node = root != nullptr ? root->renderObject() : nullptr;
    widths.push_back(node != nullptr && node->hasSize() ? node->size().width : -1);
  });
  tester.pumpWidget(tk::SizedBox({.width = 10, .height = 10}));
  tester.pump();
  tester.pump();
  // One frame from pumpWidget and one from each pump make three entries. The root has the 390 it
  // is given, not the 10 the box asks for.
  EXPECT_EQ(widths, (std::vector<double>{390, 390, 390}));
}

TEST(BindingHooks, ExcludeSemanticsIsATransparentWrapper) {
  WidgetTester tester;
  tester.pumpWidget(tk::Align({.alignment = tk::Alignment::topLeft()},
                              tk::ExcludeSemantics(tk::SizedBox({.width = 30, .height = 20}, tk::Text("deco")))));
  EXPECT_EQ(tester.renderNode(tk::find::byText("deco")).kind, "text");
  // The wrapper appears in the dump with its property but takes no room of its own: the text's
  // rectangle is exactly the box's 30 by 20.
  EXPECT_NE(tester.dumpRenderTree().find("excludeSemantics {\"excluding\":true}"), std::string::npos)
      << tester.dumpRenderTree();
  EXPECT_EQ(tester.rectOf(tk::find::byText("deco")), (tk::Rect{0, 0, 30, 20}));
}

// The children each node paints and the clip it paints them in (a box's margin
// lies outside its clip; its child fills what is inside).
TEST(BindingHooks, NodesTellWhichChildrenTheyPaintAndTheirClips) {
  WidgetTester tester;
  // The widths 5, 6, 7 and 8 serve as names, since the lines recorded below identify a child by
  // its width.
  tester.pumpWidget(tk::Align(
      {.alignment = tk::Alignment::topLeft()},
      tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                 {tk::IndexedStack(1, {tk::SizedBox({.width = 5, .height = 5}), tk::SizedBox({.width = 6, .height = 6})}),
                  tk::Offstage(true, tk::SizedBox({.width = 7, .height = 7})),
                  tk::Offstage(false, tk::SizedBox({.width = 8, .height = 8})),
                  tk::Box({.width = 40, .height = 30, .margin = tk::EdgeInsets::all(5), .clip = tk::ClipBehavior::hardEdge},
                          tk::SizedBox({.width = 9, .height = 9})),
                  tk::Box({.width = 40, .height = 30}, tk::SizedBox({.width = 9, .height = 9}))})));
  std::vector<std::string> seen;
  // Goes depth first and records a child before entering it, so the expected list reads in tree
  // order. It is a std::function because a lambda cannot call itself by name.
  std::function<void(tk::RenderObjectElement&)> visit = [&](tk::RenderObjectElement& node) {
    const auto& widget = node.renderWidget();
    node.forEachRenderChild([&](tk::RenderObjectElement& child) {
      const auto clip = widget.childPaintClip(node, child);
      // A line reads as kind, "paints" or "hides", and the child's width, such as "offstage hides
      // 7".
      std::string line = std::string(node.kind()) + (widget.paintsChild(node, child) ? " paints " : " hides ") +
                         std::to_string(static_cast<int>(child.size().width));
      // The clip is optional and is added as left,width x height. A box with a margin of 5 gives
      // "in 5,40x30": the clip starts inside the margin and keeps the box's own size.
      if (clip) line += " in " + std::to_string(static_cast<int>(clip->left)) + "," +
                        std::to_string(static_cast<int>(clip->width)) + "x" +
                        std::to_string(static_cast<int>(clip->height));
      seen.push_back(line);
      visit(child);
    });
  };
  tk::RenderObjectElement* column = nullptr;
  std::function<void(tk::RenderObjectElement&)> findColumn = [&](tk::RenderObjectElement& node) {
    // Keeps the first column met; the walk goes on through the rest of the tree but changes
    // nothing more.
    if (column == nullptr && node.kind() == "column") column = &node;
    node.forEachRenderChild(findColumn);
  };
  findColumn(*tester.binding().rootElement()->renderObject());
  // Must stop the test here, because the next line dereferences the pointer.
  ASSERT_NE(column, nullptr);
  visit(*column);
  // The IndexedStack at index 1 paints its second child. An Offstage that hides its child is 0
  // wide to the column. The box with a margin counts as 5 + 40 + 5 = 50 there, and the 9 wide
  // children are stretched to the 40 of their boxes.
  EXPECT_EQ(seen, (std::vector<std::string>{"column paints 6", "indexedStack hides 5", "indexedStack paints 6",
                                            "column paints 0", "offstage hides 7", "column paints 8",
                                            "offstage paints 8", "column paints 50", "box paints 40 in 5,40x30",
                                            "column paints 40", "box paints 40"}));
}

}  // namespace
