/*
 * Converts the advice of the day to and from its JSON object. Reading and writing must use the
 * same three keys, or stored advice no longer reads back.
 */
#include "app/lib/domains/shared/models/daily_coach_advice.hpp"

#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

DailyCoachAdvice DailyCoachAdvice::fromJson(const Json& json) {
  auto type = PlainJson::string(json, "type");
  auto advice = PlainJson::string(json, "advice");
  auto date = PlainJson::string(json, "date");
  return {std::move(type), std::move(advice), std::move(date)};
}

Json DailyCoachAdvice::toJson() const {
  Json json = Json::object();
  json["type"] = _type;
  json["advice"] = _advice;
  json["date"] = _date;
  return json;
}

}  // namespace quorvel
