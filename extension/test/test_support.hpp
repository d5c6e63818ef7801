#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extension/study_state.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/ui/render_node.hpp"

namespace widgets::testing {

// The instant of a wall time in the named zone.
inline tk::DateTime wallTime(std::string_view zone, int year, int month, int day, int hour = 0, int minute = 0) {
  const tk::LocalZone::Override override{zone};
  return tk::DateTime::local(year, month, day, hour, minute).toUtc();
}

// Copies of every node of the tree, depth first, that satisfies the
// predicate (copies, so that trees built in the call may go).
inline std::vector<tk::RenderNode> findAll(const tk::RenderNode& root,
                                           const std::function<bool(const tk::RenderNode&)>& predicate) {
  std::vector<tk::RenderNode> out;
  std::function<void(const tk::RenderNode&)> walk = [&](const tk::RenderNode& node) {
    if (predicate(node)) out.push_back(node);
    for (const auto& child : node.children) walk(child);
  };
  walk(root);
  return out;
}

inline std::vector<tk::RenderNode> findKind(const tk::RenderNode& root, std::string_view kind) {
  return findAll(root, [kind](const tk::RenderNode& node) { return node.kind == kind; });
}

// The text nodes' texts, in order.
inline std::vector<std::string> texts(const tk::RenderNode& root) {
  std::vector<std::string> out;
  for (const auto& node : findKind(root, "text")) out.push_back(node.props["text"].get<std::string>());
  return out;
}

inline std::vector<std::string> symbols(const tk::RenderNode& root) {
  std::vector<std::string> out;
  for (const auto& node : findKind(root, "image")) out.push_back(node.props["systemName"].get<std::string>());
  return out;
}

// A state with English texts, Thursday at noon, nothing studied.
inline StudyState englishState(StreakStatus status = StreakStatus::done, std::int64_t streak = 3) {
  StudyState state;
  state.status = status;
  state.streak = streak;
  state.todayIndex = 3;
  state.hour = 12;
  state.strings = WidgetStrings::of("en");
  return state;
}

// A fresh directory removed when the fixture goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory() { std::filesystem::remove_all(_path); }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace widgets::testing
