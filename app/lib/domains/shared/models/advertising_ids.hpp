#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// The device's advertising identifiers, written to the profile row and never
// read back.
struct AdvertisingIds {
  std::optional<std::string> idfa;
  std::optional<std::string> idfv;
  std::optional<std::string> gpsAdId;
  std::optional<std::string> androidId;

  // {idfa, idfv, gps_ad_id, android_id}.
  [[nodiscard]] Json toJson() const {
    auto text = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); };
    Json json = Json::object();
    json["idfa"] = text(idfa);
    json["idfv"] = text(idfv);
    json["gps_ad_id"] = text(gpsAdId);
    json["android_id"] = text(androidId);
    return json;
  }
};

}  // namespace quorvel
