#pragma once

#include "devbackend/backend_context.hpp"
#include "devbackend/rpc_registry.hpp"

namespace devbackend {

// The support features' procedures: adjust_feature_votes_count.
void registerSupportProcedures(RpcRegistry& registry, BackendContext& context);

}  // namespace devbackend
