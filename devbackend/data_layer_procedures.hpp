#pragma once

#include "devbackend/backend_context.hpp"
#include "devbackend/rpc_registry.hpp"

namespace devbackend {

// The data layer's procedures: add_time_spent_minutes, check_if_user_exists_by_email,
// get_packs_with_subjects and delete_folder.
void registerDataLayerProcedures(RpcRegistry& registry, BackendContext& context);

}  // namespace devbackend
