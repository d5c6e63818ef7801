/*
 * Checks how widgets reach values held above them in the tree and when a change of such a value
 * makes them build again. It covers provided objects, the locale, media data and the theme, and
 * then the app lifecycle and a builder driven by a notifier. The tests count builds, log calls or
 * look for a text, change one thing, and pump a frame before they compare, because the rebuild
 * happens in that frame. Variables that widgets write to are captured by pointer or reference and
 * belong to the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

struct Counter : tk::ChangeNotifier {
  int count = 0;
  std::string name = "n";
  void increment() {
    ++count;
    notifyListeners();
  }
  // Notifies even when the name stays the same, which the select test relies on to tell a
  // notification from a change.
  void rename(std::string n) {
    name = std::move(n);
    notifyListeners();
  }
};

// Counts its builds; reads the counter as `how` says.
enum class Access { read, watch, selectName };

// Shows what it read as text, so a test can check the value as well as the number of builds.
class Reader final : public tk::StatelessWidget {
 public:
  Reader(Access how, int& builds) : _how(how), _builds(&builds) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override {
    // The count lives outside the widget because build() is const and the widget is only a
    // description.
    ++*_builds;
    switch (_how) {
      // Read takes the value without subscribing, so this text stays as it was first built.
      case Access::read: return tk::Text(std::to_string(context.read<Counter>().count));
      case Access::watch: return tk::Text(std::to_string(context.watch<Counter>().count));
      // Select subscribes to the returned name only; a change of the count leaves this reader
      // alone.
      case Access::selectName: return tk::Text(context.select<Counter>([](Counter& c) { return c.name; }));
    }
    // Reached only by a value outside the enum, since each case above returns.
    return nullptr;
  }

 private:
  Access _how;
  // Points at the test's own counter, which has to outlive the widget.
  int* _builds;
};

TEST(Providers, WatchRebuildsOnNotifySelectOnlyOnChangeReadNever) {
  auto counter = std::make_shared<Counter>();
  int readBuilds = 0;
  int watchBuilds = 0;
  int selectBuilds = 0;
  WidgetTester tester;
  tester.pumpWidget(tk::ProviderScope({tk::Provide<Counter>::value(counter)},
                                      tk::Column({
                                          Reader(Access::read, readBuilds),
                                          Reader(Access::watch, watchBuilds),
                                          Reader(Access::selectName, selectBuilds),
                                      })));
  counter->increment();
  tester.pump();
  counter->increment();
  tester.pump();
  EXPECT_EQ(readBuilds, 1);
  // The first build and one for each of the two increments.
  EXPECT_EQ(watchBuilds, 3);
  EXPECT_EQ(selectBuilds, 1);  // the name did not change
  EXPECT_TRUE(tester.any(find::byText("2")));

  counter->rename("m");
  tester.pump();
  // The first build and the one for the new name.
  EXPECT_EQ(selectBuilds, 2);
  EXPECT_TRUE(tester.any(find::byText("m")));
  counter->rename("m");  // notifies, same name
  tester.pump();
  // The notification arrived, but the selected name compares equal to the last one, so the count
  // stays at 2.
  EXPECT_EQ(selectBuilds, 2);
}

struct A {
  std::string from = "a";
};
struct B {
  std::string from;
};
// Reports its disposal through a flag owned by the test, since the object itself may be gone by
// the time the test looks.
struct C : tk::ChangeNotifier {
  bool* disposed;
  explicit C(bool* d) : disposed(d) {}
  void dispose() override {
    *disposed = true;
    // The base class still has to do its own disposal, so the override passes the call on.
    tk::ChangeNotifier::dispose();
  }
};

TEST(Providers, LazyFactoriesRunAtFirstReadInOrderAndReadEarlierOnes) {
  std::vector<std::string> created;
  // Declared before the tester, so the flag is still there if the tree is only taken down with the
  // tester.
  bool cDisposed = false;
  WidgetTester tester;
  // Every pump gets a new scope widget with new factories, yet objects already made are kept, as
  // the record of creations shows.
  auto scope = [&](tk::WidgetPtr child) {
    return tk::ProviderScope(
        {
            tk::Provide<A>::lazy([&](tk::BuildContext&) {
              created.push_back("A");
              return std::make_shared<A>();
            }),
            tk::Provide<B>::lazy([&](tk::BuildContext& c) {
              // Recorded before the read of A, so the list shows the order in which factories
              // start, not the order in which they finish.
              created.push_back("B");
              return std::make_shared<B>(B{"b over " + c.read<A>().from});
            }),
            tk::Provide<C>::lazy([&](tk::BuildContext&) {
              created.push_back("C");
              return std::make_shared<C>(&cDisposed);
            }),
        },
        std::move(child));
  };
  tester.pumpWidget(scope(tk::Text("nothing read")));
  // Mounting the scope runs no factory.
  EXPECT_TRUE(created.empty());

  tester.pumpWidget(scope(tk::Builder([](tk::BuildContext& c) { return tk::Text(c.read<B>().from); })));
  EXPECT_THAT(created, ElementsAre("B", "A"));  // B's factory asked for A
  EXPECT_TRUE(tester.any(find::byText("b over a")));

  // B is read again and C for the first time, so C alone is added to the list.
  tester.pumpWidget(scope(tk::Builder([](tk::BuildContext& c) {
    c.watch<C>();
    return tk::Text(c.read<B>().from);
  })));
  EXPECT_THAT(created, ElementsAre("B", "A", "C"));  // each made once

  // Replacing the whole tree unmounts the scope, which disposes the C that its factory made.
  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_TRUE(cDisposed);  // created by the scope, disposed with it
}

TEST(Providers, AScopePumpedWithOtherTypesAnswersEachTypeWithItsOwnObject) {
  WidgetTester tester;
  // The same widget object is used in all three pumps, so its new texts come from the changed
  // scope and not from a new child.
  auto probe = tk::Builder([](tk::BuildContext& c) {
    const A* a = c.maybeRead<A>();
    const B* b = c.maybeRead<B>();
    return tk::Text((a != nullptr ? a->from : "-") + "/" + (b != nullptr ? b->from : "-"));
  });
  tester.pumpWidget(tk::ProviderScope({tk::Provide<A>::value(std::make_shared<A>())}, probe));
  EXPECT_TRUE(tester.any(find::byText("a/-")));
  // The first entry is now another type: it must not answer under A's name.
  tester.pumpWidget(tk::ProviderScope({tk::Provide<B>::value(std::make_shared<B>(B{"b"}))}, probe));
  EXPECT_TRUE(tester.any(find::byText("-/b")));
  // B stays the first entry but with another object, and A comes back behind it; both must be
  // answered anew.
  tester.pumpWidget(tk::ProviderScope(
      {tk::Provide<B>::value(std::make_shared<B>(B{"b2"})), tk::Provide<A>::value(std::make_shared<A>())}, probe));
  EXPECT_TRUE(tester.any(find::byText("a/b2")));
}

TEST(Providers, MaybeReadSharedKeepsTheObjectAliveOrGivesNull) {
  WidgetTester tester;
  std::shared_ptr<A> held;
  // Starts out non-null, so a null afterwards proves that the probe ran and found no provider.
  std::shared_ptr<B> absent = std::make_shared<B>(B{"unset"});
  auto probe = tk::Builder([&](tk::BuildContext& c) {
    held = c.maybeReadShared<A>();
    absent = c.maybeReadShared<B>();
    return tk::SizedBox({});
  });
  tester.pumpWidget(tk::ProviderScope({tk::Provide<A>::lazy([](tk::BuildContext&) { return std::make_shared<A>(); })},
                                      probe));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->from, "a");
  EXPECT_EQ(absent, nullptr);
  // The reader's copy outlives the scope that made it.
  tester.pumpWidget(tk::SizedBox({}));
  // The scope is gone by now, so the shared pointer held here is what keeps the object alive.
  EXPECT_EQ(held->from, "a");
}

// The exception thrown while building does not leave pumpWidget(); it is kept for takeException(),
// and an error widget stands where the builder failed.
TEST(Providers, MissingProviderFailsTheBuildReadably) {
  WidgetTester tester;
  tester.pumpWidget(tk::Builder([](tk::BuildContext& c) { return tk::Text(c.read<A>().from); }));
  auto error = tester.takeException();
  ASSERT_NE(error, nullptr);
  try {
    // Rethrowing is the way to get at the type in an exception_ptr. An exception of another type
    // would pass the handler and fail the test.
    std::rethrow_exception(error);
  } catch (const tk::ProviderNotFoundError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("No provider of"));
  }
  EXPECT_EQ(tester.count(find::byType<tk::ErrorWidget>()), 1u);
}

// Records didChangeDependencies and what it read.
class DepsProbe final : public tk::StatefulWidget {
 public:
  explicit DepsProbe(std::vector<std::string>& log) : _log(&log) {}
  std::vector<std::string>& log() const { return *_log; }
  // Defined below the state class, which in turn needs this class to be complete.
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::vector<std::string>* _log;
};

// Logs from the dependency callback alone and not from build(), so the log holds no entry for a
// plain rebuild.
class DepsProbeState final : public tk::State<DepsProbe> {
 protected:
  void didChangeDependencies() override {
    // These two reads are what the state depends on: the locale, and the size part of the media
    // data.
    widget().log().push_back("deps " + tk::LocaleScope::of(context()).toLanguageTag() + " " +
                             std::to_string(static_cast<int>(tk::MediaQuery::sizeOf(context()).width)));
  }
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::SizedBox({}); }
};

std::shared_ptr<tk::StateBase> DepsProbe::createState() const { return std::make_shared<DepsProbeState>(); }

TEST(InheritedValues, DidChangeDependenciesOnFirstBuildAndOnEveryChangeOfWhatWasRead) {
  std::vector<std::string> log;
  WidgetTester tester;
  auto app = [&](tk::Locale locale) {
    return tk::App({.locale = locale, .home = DepsProbe(log)});
  };
  tester.pumpWidget(app(tk::Locale("fr", "FR")));
  // The tester's surface is 390 wide unless a test sets it.
  EXPECT_THAT(log, ElementsAre("deps fr-FR 390"));

  tester.pumpWidget(app(tk::Locale("fr", "FR")));  // same values: nothing
  tester.setTextScaleFactor(1.5);       // a part of the media data it did not read
  tester.pump();
  EXPECT_THAT(log, ElementsAre("deps fr-FR 390"));

  // The locale and the size change in separate frames, so each gives its own entry, and the first
  // still shows the old width.
  tester.pumpWidget(app(tk::Locale("de")));
  tester.setSurfaceSize({800, 600});
  tester.pump();
  EXPECT_THAT(log, ElementsAre("deps fr-FR 390", "deps de 390", "deps de 800"));
}

// Mode "system" follows the platform's brightness, and a fixed mode overrides it.
TEST(InheritedValues, ThemeFollowsModeAndPlatformBrightness) {
  WidgetTester tester;
  auto probe = tk::Builder([](tk::BuildContext& c) {
    return tk::Text(tk::Theme::of(c).brightness == tk::Brightness::dark ? "dark" : "light");
  });
  auto app = [&](tk::ThemeMode mode) {
    return tk::App({.theme = tk::ThemeData::light(), .darkTheme = tk::ThemeData::dark(), .themeMode = mode, .home = probe});
  };
  tester.pumpWidget(app(tk::ThemeMode::system));
  EXPECT_TRUE(tester.any(find::byText("light")));
  tester.setPlatformBrightness(tk::Brightness::dark);
  tester.pump();
  EXPECT_TRUE(tester.any(find::byText("dark")));
  // The platform is still dark here, so light can only come from the mode.
  tester.pumpWidget(app(tk::ThemeMode::light));
  EXPECT_TRUE(tester.any(find::byText("light")));
}

// An exact match wins, then one by language alone; the device's next locale is tried after that,
// and the first supported one is the last resort.
TEST(InheritedValues, DeviceLocaleResolvesAmongSupported) {
  using tk::Locale;
  const std::vector<Locale> supported{Locale("fr", "FR"), Locale("fr", "CH"), Locale("en"), Locale("de")};
  EXPECT_EQ(tk::LocaleScope::resolve({Locale("fr", "CH")}, supported), (Locale("fr", "CH")));
  // No Belgian French is supported, so the first entry with the same language is taken, ahead of
  // fr-CH.
  EXPECT_EQ(tk::LocaleScope::resolve({Locale("fr", "BE")}, supported), (Locale("fr", "FR")));
  EXPECT_EQ(tk::LocaleScope::resolve({Locale("de", "AT")}, supported), (Locale("de")));
  // Italian matches nothing, so the second choice decides, and en-GB falls back to en.
  EXPECT_EQ(tk::LocaleScope::resolve({Locale("it", "IT"), Locale("en", "GB")}, supported), (Locale("en")));
  EXPECT_EQ(tk::LocaleScope::resolve({Locale("it", "IT")}, supported), (Locale("fr", "FR")));
}

TEST(Lifecycle, ObserversHearChangesAndFramesStopWhileHidden) {
  std::vector<std::string> states;
  WidgetTester tester;
  // Declared after the tester, so the listener is destroyed while the binding still exists.
  tk::AppLifecycleListener listener({.onStateChange = [&](tk::AppLifecycleState s) {
    states.emplace_back(tk::toString(s));
  }});
  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_EQ(tester.binding().lifecycleState(), tk::AppLifecycleState::resumed);
  tester.setLifecycleState(tk::AppLifecycleState::inactive);
  tester.setLifecycleState(tk::AppLifecycleState::paused);
  EXPECT_FALSE(tester.binding().scheduler().framesEnabled());
  tester.setLifecycleState(tk::AppLifecycleState::resumed);
  // Only changes are heard: the state the tester started in is not among them.
  EXPECT_THAT(states, ElementsAre("inactive", "paused", "resumed"));
  EXPECT_TRUE(tester.binding().scheduler().framesEnabled());
}

TEST(Builders, ListenableBuilderRebuildsOnNotify) {
  // Declared before the tester, so the notifier outlives the builder that listens to it.
  tk::ValueNotifier<int> value(1);
  WidgetTester tester;
  tester.pumpWidget(tk::ValueListenableBuilder<int>(
      value, [](tk::BuildContext&, const int& v) { return tk::Text("v" + std::to_string(v)); }));
  value.setValue(7);
  tester.pump();
  EXPECT_TRUE(tester.any(find::byText("v7")));
}

}  // namespace
