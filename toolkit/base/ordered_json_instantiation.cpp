/*
 * Explicitly instantiates the JSON type whose objects keep insertion order.
 */
#include "toolkit/base/json.hpp"

template class nlohmann::basic_json<nlohmann::ordered_map>;
