#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// The advice of the day, kept JSON-encoded under the preference
// "dailyCoachAdvice".
class DailyCoachAdvice {
 public:
  DailyCoachAdvice(std::string type, std::string advice, std::string date)
      : _type(std::move(type)), _advice(std::move(advice)), _date(std::move(date)) {}

  // The three keys must hold texts.
  static DailyCoachAdvice fromJson(const Json& json);
  // {type, advice, date}.
  [[nodiscard]] Json toJson() const;

  // The CoachAdviceType member name ("stressManagement").
  [[nodiscard]] const std::string& type() const { return _type; }
  // Already translated when it was chosen.
  [[nodiscard]] const std::string& advice() const { return _advice; }
  // The start of the local day, in UTC, ISO-8601.
  [[nodiscard]] const std::string& date() const { return _date; }

 private:
  std::string _type;
  std::string _advice;
  std::string _date;
};

}  // namespace quorvel
