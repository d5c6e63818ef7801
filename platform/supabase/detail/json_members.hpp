#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform::supabase::detail {

// A member of an answer's JSON object as text: a string as it is, anything else
// (missing, another type, or `object` not being an object) as "".
std::string stringMember(const nlohmann::json& object, const char* key);

// As stringMember, but a present non-string member as its JSON text ("404" for 404).
std::string textMember(const nlohmann::json& object, const char* key);

}  // namespace platform::supabase::detail
