#pragma once

#include "devbackend/access_policy.hpp"
#include "devbackend/auth_service.hpp"
#include "devbackend/rest_service.hpp"
#include "devbackend/storage_service.hpp"
#include "devbackend/table_store.hpp"
#include "toolkit/async/clock.hpp"

namespace devbackend {

// What procedure and function handlers work with: typed table access whose
// writes reach realtime subscribers, the row rules, the callers' accounts and
// the stored objects.
struct BackendContext {
  TableStore& store;
  AccessPolicy& policy;
  AuthService& auth;
  RestService& rest;
  const tk::Clock& clock;
  StorageService& storage;
};

}  // namespace devbackend
