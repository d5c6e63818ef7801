/*
 * Wires auth, realtime, functions, storage and table access into one client around a shared
 * context. Requests get their token through the context's provider, while realtime is told of each
 * session change by a listener. The constructor creates the context first, then auth, then links
 * the two and starts listening. The builders it hands out receive the shared pointers, not the
 * client itself.
 */
#include "platform/supabase/supabase_client.hpp"

namespace platform::supabase {

namespace {
// The token provider stays unset here, since the auth client is created only after the context.
std::shared_ptr<ServiceContext> makeContext(const SupabaseSettings& settings, std::shared_ptr<HttpClient> http,
                                            const SupabaseClientOptions& options) {
  auto context = std::make_shared<ServiceContext>();
  context->url = settings.url;
  context->apiKey = settings.anonKey;
  context->http = std::move(http);
  context->timeout = options.timeout;
  context->workerDecodeThreshold = options.workerDecodeThreshold;
  return context;
}
}  // namespace

SupabaseClient::SupabaseClient(SupabaseSettings settings, std::shared_ptr<HttpClient> http,
                               std::shared_ptr<WebSocketConnector> webSockets,
                               std::shared_ptr<tk::PreferencesStore> preferences, SupabaseClientOptions options)
    : _settings(std::move(settings)),
      _context(makeContext(_settings, http, options)),
      _auth(AuthClient::create(_settings.url, _settings.anonKey, http, std::move(preferences), options.auth)),
      _realtime(RealtimeClient::create(_settings.url, _settings.anonKey, std::move(webSockets), options.realtime)),
      _functions(_context),
      _storage(_context) {
  // Functions and storage already hold this same context, so they see the provider from here on.
  _context->tokens = _auth;
  // Covers a session that exists before the listener below is attached.
  if (const auto& session = _auth->currentSession()) _realtime->setAuth(session->accessToken);
  // Channels carry the user's token: follow sign-ins, refreshes and sign-outs.
  _authFollower = _auth->onAuthStateChange().listen([realtime = std::weak_ptr<RealtimeClient>(_realtime)](
                                                        const AuthState& state) {
    // The weak pointer keeps the listener from prolonging the realtime client's life; events after
    // its end are ignored.
    auto r = realtime.lock();
    if (!r) return;
    if (state.session) {
      r->setAuth(state.session->accessToken);
    } else {
      r->setAuth(std::nullopt);
    }
  });
}

// Channels are closed explicitly because query builders may have been given the realtime client
// and still hold it.
SupabaseClient::~SupabaseClient() { _realtime->removeAllChannels(); }

PostgrestQueryBuilder SupabaseClient::from(std::string table) const {
  return PostgrestQueryBuilder(_context, std::move(table), _realtime);
}

PostgrestBuilder SupabaseClient::rpc(std::string_view name, const nlohmann::json& params, RpcOptions options) const {
  return rpcCall(_context, name, params, options);
}

}  // namespace platform::supabase
