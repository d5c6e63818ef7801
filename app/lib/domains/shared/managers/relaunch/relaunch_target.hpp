/*
 * Names what a relaunch acts on as a small comparable value: a kind, plus a quiz id when the kind
 * is quiz. New values come from the named factories, since the constructor is private, and that
 * keeps the id tied to the quiz kind. Equality and printing use both parts, so two quizzes are two
 * different targets.
 */
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

enum class RelaunchTargetKind { sheet, memoCards, quiz, podcast };

template <>
struct EnumDescriptor<RelaunchTargetKind> {
  static constexpr std::string_view typeName = "RelaunchTargetKind";
  // The names stand in the order of the enumerators, sheet at 0 to podcast at 3, so a new kind
  // needs its name at the same position and a larger array size.
  static constexpr std::array<std::string_view, 4> names{"sheet", "memoCards", "quiz", "podcast"};
};

// What one relaunch button relaunches: the sheet itself (its metadata or its
// content, whichever is pending), its memo cards, one quiz or the podcast.
class RelaunchTarget {
 public:
  static RelaunchTarget sheet() { return RelaunchTarget(RelaunchTargetKind::sheet, std::nullopt); }
  static RelaunchTarget memoCards() { return RelaunchTarget(RelaunchTargetKind::memoCards, std::nullopt); }
  static RelaunchTarget podcast() { return RelaunchTarget(RelaunchTargetKind::podcast, std::nullopt); }
  static RelaunchTarget quiz(std::string quizId) { return RelaunchTarget(RelaunchTargetKind::quiz, std::move(quizId)); }

  [[nodiscard]] RelaunchTargetKind kind() const { return _kind; }
  // Set for a quiz target only.
  [[nodiscard]] const std::optional<std::string>& quizId() const { return _quizId; }

  // "RelaunchTarget(quiz:q1)", "RelaunchTarget(sheet)".
  [[nodiscard]] std::string toString() const {
    std::string text = "RelaunchTarget(" + std::string(enumName(_kind));
    if (_quizId) text += ":" + *_quizId;
    return text + ")";
  }
  friend bool operator==(const RelaunchTarget&, const RelaunchTarget&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RelaunchTarget& target) { return out << target.toString(); }

 private:
  // Private because it would accept any pairing, such as a podcast with a quiz id.
  RelaunchTarget(RelaunchTargetKind kind, std::optional<std::string> quizId)
      : _kind(kind), _quizId(std::move(quizId)) {}

  RelaunchTargetKind _kind;
  std::optional<std::string> _quizId;
};

}  // namespace quorvel
