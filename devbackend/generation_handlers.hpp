#pragma once

#include "devbackend/api_router.hpp"
#include "devbackend/backend_context.hpp"
#include "devbackend/function_registry.hpp"

namespace devbackend {

// The edge functions of the data layer (api-proxy, sheet copy and share
// information, memo cards, training, predefined import) and the API routes of
// generation events. Generation itself is the hosted service's: requests are
// recorded in `generation_requests` and the sheet shows the part in progress.
void registerDataLayerFunctions(FunctionRegistry& functions, ApiRouter& api, BackendContext& context);

}  // namespace devbackend
