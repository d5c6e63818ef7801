/*
 * Wires the services of the local backend over one database and sends each request to one of them
 * by path prefix. Construction opens the database, builds the services, runs their migrations,
 * then registers procedures and functions. A request passes from the open routes (preflight,
 * health, signed downloads) to the auth endpoints, which need just an API key, and then to the
 * services that need an authenticated caller. Change events from REST, procedures and functions
 * flow back through publish to the realtime hub.
 */
#include "devbackend/backend.hpp"

#include "devbackend/data_layer_procedures.hpp"
#include "devbackend/generation_handlers.hpp"
#include "devbackend/profile_take_over.hpp"
#include "devbackend/support_procedures.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace {

// Signed storage links share their secret with the access tokens, so changing jwtSecret affects
// both.
StorageSettings storageSettings(const BackendSettings& settings) {
  StorageSettings storage;
  storage.root = settings.dataDir / "storage";
  storage.maxObjectBytes = settings.maxObjectBytes;
  storage.signingSecret = settings.auth.jwtSecret;
  return storage;
}

// Browsers hide Content-Range from cross-origin scripts unless it is exposed here.
void addCors(HttpResponse& response) {
  response.withHeader("Access-Control-Allow-Origin", "*");
  response.withHeader("Access-Control-Allow-Headers",
                      "authorization, apikey, content-type, prefer, accept, range, x-upsert, x-client-info, accept-profile, content-profile");
  response.withHeader("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
  response.withHeader("Access-Control-Expose-Headers", "content-range");
}

}  // namespace

// Members initialize in declaration order, not list order, and later ones take references to
// earlier ones, so reordering the fields in the header can break this. The comma expression
// creates the data directory before the database file inside it is opened.
Backend::Backend(BackendSettings settings, const tk::Clock& clock, boost::asio::any_io_executor loop)
    : _settings(std::move(settings)),
      _db((std::filesystem::create_directories(_settings.dataDir), (_settings.dataDir / "devbackend.sqlite3").string())),
      _store(_db, Schema::app(), clock),
      _policy(_db),
      _hasher(std::move(loop)),
      _auth(_db, clock,
            [&] {
              auto auth = _settings.auth;
              if (auth.outbox.empty()) auth.outbox = _settings.dataDir / "outbox.txt";
              return auth;
            }(),
            _hasher),
      _realtime(Schema::app(), _policy, _auth, clock),
      _rest(_store, _policy, [this](std::vector<ChangeEvent> events) { publish(std::move(events)); }),
      _storage(_db, clock, storageSettings(_settings)),
      _procedures(_store, [this](std::vector<ChangeEvent> events) { publish(std::move(events)); }),
      _functions(_store, [this](std::vector<ChangeEvent> events) { publish(std::move(events)); }),
      _context{_store, _policy, _auth, _rest, clock, _storage} {
  _store.migrate();
  _auth.migrate();
  _storage.migrate();
  // Set here rather than in the constructor of _rest because the callback needs _context, which is
  // the last member to be built.
  _rest.setProfileTakeOver([this](const AuthContext& caller, std::int64_t profileId, const std::string& owner) {
    return takeOverProfile(_context, caller, profileId, owner);
  });
  registerDataLayerProcedures(_procedures, _context);
  registerSupportProcedures(_procedures, _context);
  registerDataLayerFunctions(_functions, _api, _context);
}

// Members are destroyed in reverse order, so _auth goes before _hasher. Stopping the hasher first
// ends running hashes while the service that requested them still exists.
Backend::~Backend() { _hasher.stop(); }

// Storage bodies get 64 KiB above the object limit: with the defaults, 52428800 + 65536 = 52494336
// bytes, against 8388608 for other paths.
std::size_t Backend::bodyLimit(std::string_view path) const {
  return path.starts_with("/storage/") ? _settings.maxObjectBytes + 64 * 1024 : _settings.maxJsonBytes;
}

// The status is 401 in each case, but the body follows the error shape of the service asked. API
// key failures look the same for all services.
HttpResponse Backend::credentialError(CredentialFailure failure, std::string_view service) const {
  switch (failure) {
    case CredentialFailure::missingApiKey:
      return HttpResponse::json(401, {{"message", "No API key found in request"},
                                      {"hint", "No `apikey` request header or url param was found."}});
    case CredentialFailure::invalidApiKey:
      return HttpResponse::json(401, {{"message", "Invalid API key"},
                                      {"hint", "Double check your `anon` API key."}});
    case CredentialFailure::expiredToken:
    case CredentialFailure::invalidToken: {
      const bool expired = failure == CredentialFailure::expiredToken;
      if (service == "rest") {
        return ApiError{401, expired ? "PGRST303" : "PGRST301", expired ? "JWT expired" : "JWT invalid", std::nullopt,
                        std::nullopt}
            .toResponse();
      }
      if (service == "storage") return storageError(401, "Unauthorized", expired ? "jwt expired" : "invalid jwt");
      return HttpResponse::json(401, {{"code", 401}, {"message", expired ? "JWT expired" : "Invalid JWT"}});
    }
  }
  return HttpResponse::json(401, {{"message", "Unauthorized"}});
}

void Backend::route(const HttpRequest& request, Respond respondIn) {
  Respond respond = [respondIn = std::move(respondIn)](HttpResponse response) {
    addCors(response);
    respondIn(std::move(response));
  };
  const std::string_view path = request.path;
  try {
    // Answered before any key check, since a browser's preflight does not carry the apikey header.
    if (request.method == "OPTIONS") return respond(HttpResponse::empty(204));
    if (path == "/health" || path == "/rest/v1/" || path == "/rest/v1") {
      return respond(HttpResponse::json(200, {{"status", "ok"}}));
    }
    // Signed downloads skip authenticate; other storage requests fall through to it. For
    // "/storage/v1/object/sign/b/f.png", dropping 12 characters leaves "object/sign/b/f.png", and
    // dropping the prefix leaves "b/f.png".
    if (path.starts_with("/storage/v1/")) {
      const auto subpath = path.substr(12);
      if (_storage.isSignedDownload(request, subpath)) {
        return respond(_storage.signedDownload(request, subpath.substr(std::string_view{"object/sign/"}.size())));
      }
    }
    // Only the API key is checked here, because a caller signing in has no access token yet. The
    // header wins over the query parameter.
    if (path.starts_with("/auth/v1/")) {
      auto key = request.header("apikey");
      if (!key) key = request.queryValue("apikey");
      if (!key) return respond(credentialError(CredentialFailure::missingApiKey, "auth"));
      if (!_auth.apiKeyMatches(*key)) return respond(credentialError(CredentialFailure::invalidApiKey, "auth"));
      return _auth.handle(request, path.substr(9), std::move(respond));
    }
    const std::string_view service = path.starts_with("/rest/v1/")        ? "rest"
                                     : path.starts_with("/storage/v1/")   ? "storage"
                                     : path.starts_with("/functions/v1/") ? "functions"
                                                                           : "";
    // Unknown paths get 404 before credentials are looked at. The prefixes include the final
    // slash, so "/functions/v1" ends here too.
    if (service.empty()) {
      return respond(HttpResponse::json(404, {{"message", "no Route matched with those values"}}));
    }
    auto auth = _auth.authenticate(request);
    if (!auth) return respond(credentialError(auth.error(), service));
    if (service == "rest") {
      // "/rest/v1/rpc/foo" becomes "rpc/foo" and calls procedure "foo". Any other name must be a
      // single segment, so "a/b" is a 404.
      const auto rest = path.substr(9);
      if (rest.starts_with("rpc/")) return respond(_procedures.call(request, *auth, rest.substr(4)));
      if (rest.find('/') != std::string_view::npos) {
        return respond(HttpResponse::json(404, {{"message", "no Route matched with those values"}}));
      }
      return respond(_rest.handle(request, *auth, rest));
    }
    if (service == "storage") return respond(_storage.handle(request, *auth, path.substr(12)));
    return respond(_functions.invoke(request, *auth, path.substr(14)));
  } catch (const std::exception& error) {
    // Events collected before the failure must not be published. The exception text goes to the
    // console, while the client sees a generic message.
    _store.discardEvents();
    tk::Log::console("[http] {} {} failed: {}", request.method, request.path, error.what());
    respond(HttpResponse::json(500, {{"message", "internal error"}}));
  }
}

}  // namespace devbackend
