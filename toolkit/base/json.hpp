#pragma once

// nlohmann's JSON, with the member functions of its two value types compiled once
// (json_instantiation.cpp, ordered_json_instantiation.cpp in tk_json) rather than
// in every unit that uses them. Include this, never <nlohmann/json.hpp> itself;
// headers that only name the types include <nlohmann/json_fwd.hpp>.

#include <nlohmann/json.hpp>  // IWYU pragma: export

extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
