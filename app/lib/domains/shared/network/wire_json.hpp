#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// The backend client speaks plain (sorted) JSON, the models ordered JSON.
inline nlohmann::json toWire(const Json& json) { return nlohmann::json(json); }
inline Json fromWire(const nlohmann::json& json) { return Json(json); }

// The signed-in auth user's id, or nothing when nobody is signed in.
inline std::optional<std::string> currentAuthUserId(const platform::supabase::SupabaseClient& client) {
  const auto& session = client.auth().currentSession();
  if (!session || session->user.id.empty()) return std::nullopt;
  return session->user.id;
}

}  // namespace quorvel
