#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "devbackend/access_policy.hpp"
#include "devbackend/api_router.hpp"
#include "devbackend/auth_service.hpp"
#include "devbackend/backend_context.hpp"
#include "devbackend/database.hpp"
#include "devbackend/function_registry.hpp"
#include "devbackend/password_hasher.hpp"
#include "devbackend/realtime_hub.hpp"
#include "devbackend/rest_service.hpp"
#include "devbackend/rpc_registry.hpp"
#include "devbackend/storage_service.hpp"
#include "devbackend/table_store.hpp"
#include "toolkit/async/clock.hpp"

namespace devbackend {

struct BackendSettings {
  std::filesystem::path dataDir;
  AuthSettings auth;
  std::size_t maxObjectBytes = 50 * 1024 * 1024;
  std::size_t maxJsonBytes = 8 * 1024 * 1024;
};

// Every service of the local backend over one SQLite database, and the routing
// of requests to them by path. Runs on one thread (the server's loop); only
// password hashing leaves it.
class Backend {
 public:
  Backend(BackendSettings settings, const tk::Clock& clock, boost::asio::any_io_executor loop);
  ~Backend();

  void route(const HttpRequest& request, Respond respond);
  // Largest body accepted for a request to `path`.
  [[nodiscard]] std::size_t bodyLimit(std::string_view path) const;

  [[nodiscard]] RealtimeHub& realtime() { return _realtime; }
  [[nodiscard]] AuthService& auth() { return _auth; }
  [[nodiscard]] TableStore& store() { return _store; }
  [[nodiscard]] RpcRegistry& procedures() { return _procedures; }
  [[nodiscard]] FunctionRegistry& functions() { return _functions; }
  [[nodiscard]] ApiRouter& api() { return _api; }
  [[nodiscard]] BackendContext& context() { return _context; }
  // Waits for password hashes in progress; called before the loop goes away.
  void stopWorkers() { _hasher.stop(); }

 private:
  HttpResponse credentialError(CredentialFailure failure, std::string_view service) const;
  void publish(std::vector<ChangeEvent> events) { _realtime.publish(events); }

  BackendSettings _settings;
  Database _db;
  TableStore _store;
  AccessPolicy _policy;
  PasswordHasher _hasher;
  AuthService _auth;
  RealtimeHub _realtime;
  RestService _rest;
  StorageService _storage;
  RpcRegistry _procedures;
  FunctionRegistry _functions;
  ApiRouter _api;
  BackendContext _context;
};

}  // namespace devbackend
