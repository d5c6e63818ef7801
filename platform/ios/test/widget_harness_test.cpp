/*
 * Runs requests through the widget harness against a small clock widget and a small live activity,
 * and checks version parsing and family names besides. bundleWith() builds the bundle and
 * requestAt() the request. The provider and the view copy what they were given (moment, zone,
 * family, system version) into the entry and its view, where the tests read it back. Refusals are
 * told apart by a piece of their error text.
 */
#include "platform/ios/widget_harness.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/base/local_zone.hpp"

namespace ios {
namespace {

using ::testing::HasSubstr;

// Has a debugDescription(), so the zone also reaches the rendered entry's description and can be
// checked without looking at the view.
struct ClockEntry {
  tk::DateTime date;
  std::string zone;
  [[nodiscard]] std::string debugDescription() const { return "zone " + zone; }
};

// Answers with the request's moment and the device zone it saw; `calls` sets
// how often it calls its completions.
class ClockProvider final : public TimelineProvider<ClockEntry> {
 public:
  explicit ClockProvider(int calls = 1) : _calls{calls} {}

  // The moment comes from the request's context but the zone from the process-wide setting, which
  // shows whether the harness switched the zone before it called the provider.
  [[nodiscard]] ClockEntry placeholder(const TimelineProviderContext& context) const override {
    return {context.now, tk::LocalZone::current()->name()};
  }
  void getSnapshot(const TimelineProviderContext& context, std::function<void(ClockEntry)> completion) const override {
    // Every call passes an equal entry, so with two calls it is the count that is refused and not
    // the content.
    for (int i = 0; i < _calls; ++i) completion(placeholder(context));
  }
  void getTimeline(const TimelineProviderContext& context,
                   std::function<void(Timeline<ClockEntry>)> completion) const override {
    for (int i = 0; i < _calls; ++i) {
      completion({{placeholder(context)}, TimelineReloadPolicy::after(context.now.add(std::chrono::hours{1}))});
    }
  }

 private:
  int _calls;
};

// Writes the environment into the node's properties, so a test can see which family and system
// version reached the view.
tk::RenderNode clockView(const ClockEntry& entry, const ViewEnvironment& environment) {
  tk::RenderNode node;
  node.kind = "text";
  node.props["text"] = entry.zone;
  node.props["family"] = std::string{widgetFamilyName(environment.family)};
  node.props["ios17"] = environment.systemVersion.isAtLeast(17);
  return node;
}

// The smallest type that ActivityConfiguration accepts. Its state decodes from anything, while the
// attributes need a "name", which gives the tests one way to make decoding fail.
struct NoAttributes {
  static constexpr std::string_view typeName = "NoAttributes";
  struct ContentState {
    static tl::expected<ContentState, std::string> decode(const nlohmann::json&) { return ContentState{}; }
  };
  std::string name;
  static tl::expected<NoAttributes, std::string> decode(const nlohmann::json& coded) {
    if (!coded.contains("name")) return tl::unexpected{std::string{"no name"}};
    return NoAttributes{coded["name"].get<std::string>()};
  }
};

// The number of calls goes to the clock provider alone; the activity is the same in every bundle.
WidgetBundle bundleWith(int calls) {
  WidgetBundle bundle;
  // Only two families are declared in place of the defaults, which lets a test ask for
  // systemMedium and be refused.
  bundle.widgets.emplace_back(
      StaticConfiguration{"Clock", std::make_shared<const ClockProvider>(calls), clockView}.supportedFamilies(
          {WidgetFamily::systemSmall, WidgetFamily::accessoryInline}));
  bundle.widgets.emplace_back(ActivityConfiguration::forAttributes<NoAttributes>(
      [](const ActivityViewContext<NoAttributes>& context, const ViewEnvironment&) {
        tk::RenderNode view;
        // The decoded name becomes the view's kind, so a test can follow it from the coded
        // attributes to the presentation.
        view.kind = context.attributes.name;
        return LockScreenPresentation{view, 0xFF000000U, std::nullopt};
      },
      [](const ActivityViewContext<NoAttributes>&, const ViewEnvironment&) { return DynamicIsland{}; }));
  return bundle;
}

const auto kNow = tk::DateTime::utc(2025, 3, 30, 12);

WidgetHarness::Request requestAt(std::string zone, WidgetFamily family = WidgetFamily::systemSmall) {
  WidgetHarness::Request request;
  request.now = kNow;
  request.zone = std::move(zone);
  request.family = family;
  return request;
}

TEST(WidgetHarness, RequestsRunInTheGivenZoneAtTheGivenMoment) {
  const auto bundle = bundleWith(1);
  const WidgetHarness harness{bundle};
  auto request = requestAt("Asia/Tokyo", WidgetFamily::accessoryInline);
  // Below 17, so the view must record ios17 as false.
  request.systemVersion = {16, 4, 0};

  const auto timeline = harness.timeline("Clock", request);
  ASSERT_TRUE(timeline) << timeline.error();
  ASSERT_EQ(timeline->entries.size(), 1U);
  EXPECT_EQ(timeline->entries[0].date, kNow);
  EXPECT_EQ(timeline->entries[0].description, "zone Asia/Tokyo");
  EXPECT_EQ(timeline->entries[0].view.props["family"], "accessoryInline");
  EXPECT_EQ(timeline->entries[0].view.props["ios17"], false);
  // The provider asks for a reload one hour after the request's moment, so 12:00 becomes 13:00.
  EXPECT_EQ(timeline->policy, TimelineReloadPolicy::after(tk::DateTime::utc(2025, 3, 30, 13)));

  const auto placeholder = harness.placeholder("Clock", request);
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->description, "zone Asia/Tokyo");
  // The harness must put the former zone back, or later code in this process would run in Tokyo
  // time.
  EXPECT_NE(tk::LocalZone::current()->name(), "Asia/Tokyo") << "the zone is restored after the request";
}

// Each request is wrong in a single respect, with the family put back before the kind is tested
// and a known kind used for the zone, so each message can have only one cause.
TEST(WidgetHarness, RefusesWhatTheSystemWouldNeverAsk) {
  const auto bundle = bundleWith(1);
  const WidgetHarness harness{bundle};
  auto request = requestAt("Europe/Paris", WidgetFamily::systemMedium);
  EXPECT_THAT(harness.snapshot("Clock", request).error(), HasSubstr("does not support the family systemMedium"));
  request.family = WidgetFamily::systemSmall;
  EXPECT_THAT(harness.snapshot("Other", request).error(), HasSubstr("no widget of kind"));
  request.zone = "Mars/Olympus";
  EXPECT_THAT(harness.snapshot("Clock", request).error(), HasSubstr("unknown time zone"));
}

// Tries both sides of one: a completion that is never called and one called twice. Either must
// come back as an error, not as an empty or a first answer.
TEST(WidgetHarness, AProviderMustCallItsCompletionExactlyOnce) {
  for (const int calls : {0, 2}) {
    const auto bundle = bundleWith(calls);
    const WidgetHarness harness{bundle};
    const auto request = requestAt("UTC");
    EXPECT_THAT(harness.snapshot("Clock", request).error(), HasSubstr("instead of once"));
    EXPECT_THAT(harness.timeline("Clock", request).error(), HasSubstr("instead of once"));
  }
}

TEST(WidgetHarness, ActivitiesAreBuiltFromTheirCodedAttributes) {
  const auto bundle = bundleWith(1);
  const WidgetHarness harness{bundle};
  const auto presentation = harness.activity({{"name", "hello"}}, requestAt("UTC"));
  ASSERT_TRUE(presentation) << presentation.error();
  EXPECT_EQ(presentation->lockScreen.view.kind, "hello");
  // The colour set by the lock screen function, opaque black in 0xAARRGGBB form.
  EXPECT_EQ(presentation->lockScreen.activityBackgroundTint, 0xFF000000U);
  // The type's own message arrives behind the prefix "cannot decode the attributes: ", so only a
  // part of the text is compared.
  EXPECT_THAT(harness.activity(nlohmann::json::object(), requestAt("UTC")).error(), HasSubstr("no name"));
}

// Two or three numeric parts are needed: "17" alone is refused, and "16.4" gets a patch number of
// 0.
TEST(OperatingSystemVersion, ParsesAndCompares) {
  EXPECT_EQ(OperatingSystemVersion::parse("16.4"), (OperatingSystemVersion{16, 4, 0}));
  EXPECT_EQ(OperatingSystemVersion::parse("17.0.1"), (OperatingSystemVersion{17, 0, 1}));
  for (const auto* bad : {"", "17", "17.", "a.b", "17.0.1.2", "-1.0"}) {
    EXPECT_EQ(OperatingSystemVersion::parse(bad), std::nullopt) << bad;
  }
  EXPECT_TRUE((OperatingSystemVersion{17, 0, 0}.isAtLeast(17)));
  EXPECT_FALSE((OperatingSystemVersion{16, 7, 0}.isAtLeast(17)));
  // The major number decides first: 18.0 is at least 17.2 although its minor number is lower.
  EXPECT_TRUE((OperatingSystemVersion{18, 0, 0}.isAtLeast(17, 2)));
}

TEST(WidgetFamily, NamesRoundTripAndShortFormsParse) {
  for (const auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::accessoryCircular,
                            WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline}) {
    EXPECT_EQ(parseWidgetFamily(widgetFamilyName(family)), family);
  }
  // The short form leaves out the "accessory" prefix and must be in lower case at its start, as
  // the refusal of "Small" shows.
  EXPECT_EQ(parseWidgetFamily("circular"), WidgetFamily::accessoryCircular);
  EXPECT_EQ(parseWidgetFamily("Small"), std::nullopt);
}

}  // namespace
}  // namespace ios
