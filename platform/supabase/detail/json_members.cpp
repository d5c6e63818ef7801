/*
 * Reads single members out of a JSON answer without throwing on absent or oddly typed ones, which
 * come back as empty or converted text.
 */
#include "platform/supabase/detail/json_members.hpp"

#include "toolkit/base/json.hpp"

namespace platform::supabase::detail {

std::string stringMember(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::string textMember(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  // dump() would put quotes around a string, so strings are read directly.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace platform::supabase::detail
