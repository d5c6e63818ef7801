#pragma once

#include <string>

#include "devbackend/schema.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// One committed row change, as realtime subscribers receive it.
struct ChangeEvent {
  const TableDef* table = nullptr;
  std::string type;  // "INSERT", "UPDATE" or "DELETE"
  nlohmann::ordered_json record;
  nlohmann::ordered_json oldRecord;
  std::string commitTimestamp;
};

}  // namespace devbackend
