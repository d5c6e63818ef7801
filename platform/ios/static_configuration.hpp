/*
 * Wraps a typed widget provider and its view function in one untyped object that answers
 * placeholder, snapshot and timeline requests. The constructor builds a closure for each kind of
 * request; the entry type is known only there, and the closures share ownership of the provider. A
 * snapshot or timeline request gathers what the provider hands to its completion, checks the
 * count, and draws each entry into a RenderedEntry. The name, description and families are plain
 * data for callers: no request consults them, so an unsupported family is not refused here.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "platform/ios/timeline.hpp"
#include "platform/ios/view_environment.hpp"
#include "toolkit/ui/render_node.hpp"

namespace ios {

// One timeline entry as the system keeps it: its date and the view drawn
// from it. `description` is the entry's own debugDescription(), when it has one.
struct RenderedEntry {
  tk::DateTime date;
  tk::RenderNode view;
  std::string description;
};

// A provider's whole answer with its entries already drawn, so nothing in it depends on the entry
// type.
struct RenderedTimeline {
  std::vector<RenderedEntry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// A widget with nothing for the user to configure: a kind, a provider and
// the view of each entry. The entry type is erased so that a bundle can hold
// widgets of different providers. Every request checks that the provider
// called its completion exactly once before returning.
class StaticConfiguration {
 public:
  // `content(entry, environment)` gives the entry's view.
  template <typename Provider, typename Content>
  StaticConfiguration(std::string kind, std::shared_ptr<const Provider> provider, Content content)
      : _kind{std::move(kind)} {
    using Entry = typename Provider::EntryType;
    // Copied into the three closures below, so Content must be copyable and callable as const.
    auto render = [content = std::move(content)](const Entry& entry, const ViewEnvironment& environment) {
      RenderedEntry out{entry.date, content(entry, environment), {}};
      // Decided at compile time for the entry type; without a debugDescription() the text stays
      // empty and the type still compiles.
      if constexpr (requires { entry.debugDescription(); }) {
        out.description = entry.debugDescription();
      }
      return out;
    };
    // The placeholder comes back as a return value, not through a completion, so there is no count
    // to check and no error to report.
    _placeholder = [provider, render](const TimelineProviderContext& context, const ViewEnvironment& environment) {
      return render(provider->placeholder(context), environment);
    };
    _snapshot = [provider, render](const TimelineProviderContext& context,
                                   const ViewEnvironment& environment) -> tl::expected<RenderedEntry, std::string> {
      // A vector rather than a single slot, so that no call and repeated calls can both be
      // counted. The completion writes into this local, so the provider must not call it after
      // getSnapshot returns.
      std::vector<Entry> received;
      provider->getSnapshot(context, [&received](Entry entry) { received.push_back(std::move(entry)); });
      if (received.size() != 1) return tl::unexpected{completionError(received.size())};
      return render(received.front(), environment);
    };
    _timeline = [provider, render](const TimelineProviderContext& context,
                                   const ViewEnvironment& environment) -> tl::expected<RenderedTimeline, std::string> {
      std::vector<Timeline<Entry>> received;
      provider->getTimeline(context,
                            [&received](Timeline<Entry> timeline) { received.push_back(std::move(timeline)); });
      if (received.size() != 1) return tl::unexpected{completionError(received.size())};
      // Entries keep the provider's order. A timeline without entries is not an error: it comes
      // out empty with its policy.
      RenderedTimeline out{{}, received.front().policy};
      for (const auto& entry : received.front().entries) out.entries.push_back(render(entry, environment));
      return out;
    };
  }

  // This and the next two setters return an lvalue reference even on a temporary, so a chained
  // declaration handed to a container is copied. The copy shares the same provider.
  StaticConfiguration& configurationDisplayName(std::string name) {
    _displayName = std::move(name);
    return *this;
  }
  StaticConfiguration& description(std::string text) {
    _description = std::move(text);
    return *this;
  }
  // Replaces the default list rather than adding to it.
  StaticConfiguration& supportedFamilies(std::vector<WidgetFamily> families) {
    _families = std::move(families);
    return *this;
  }

  [[nodiscard]] const std::string& kind() const { return _kind; }
  [[nodiscard]] const std::string& displayName() const { return _displayName; }
  [[nodiscard]] const std::string& description() const { return _description; }
  [[nodiscard]] const std::vector<WidgetFamily>& supportedFamilies() const { return _families; }

  [[nodiscard]] RenderedEntry placeholder(const TimelineProviderContext& context,
                                          const ViewEnvironment& environment) const {
    return _placeholder(context, environment);
  }
  [[nodiscard]] tl::expected<RenderedEntry, std::string> snapshot(const TimelineProviderContext& context,
                                                                  const ViewEnvironment& environment) const {
    return _snapshot(context, environment);
  }
  [[nodiscard]] tl::expected<RenderedTimeline, std::string> timeline(const TimelineProviderContext& context,
                                                                     const ViewEnvironment& environment) const {
    return _timeline(context, environment);
  }

 private:
  // With 0 calls the text reads "the provider called its completion 0 times instead of once".
  static std::string completionError(std::size_t calls) {
    return "the provider called its completion " + std::to_string(calls) + " times instead of once";
  }

  std::string _kind;
  std::string _displayName;
  std::string _description;
  // What the platform supports by default: the system families.
  std::vector<WidgetFamily> _families{WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                                      WidgetFamily::systemExtraLarge};
  // These three are set once in the constructor and keep the provider alive for as long as this
  // object or a copy of it exists.
  std::function<RenderedEntry(const TimelineProviderContext&, const ViewEnvironment&)> _placeholder;
  std::function<tl::expected<RenderedEntry, std::string>(const TimelineProviderContext&, const ViewEnvironment&)>
      _snapshot;
  std::function<tl::expected<RenderedTimeline, std::string>(const TimelineProviderContext&, const ViewEnvironment&)>
      _timeline;
};

}  // namespace ios
