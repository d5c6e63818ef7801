#pragma once

#include <optional>
#include <string>

#include "toolkit/base/date_time.hpp"

namespace quorvel {

// One day of the learning-days week grid.
class LearningDay {
 public:
  explicit LearningDay(std::string title, std::optional<tk::DateTime> learningDate = std::nullopt)
      : _title(std::move(title)), _learningDate(learningDate) {}

  // The translated short weekday name.
  [[nodiscard]] const std::string& title() const { return _title; }
  // Set when that day of the current week belongs to the streak.
  [[nodiscard]] const std::optional<tk::DateTime>& learningDate() const { return _learningDate; }

  friend bool operator==(const LearningDay&, const LearningDay&) = default;

 private:
  std::string _title;
  std::optional<tk::DateTime> _learningDate;
};

}  // namespace quorvel
