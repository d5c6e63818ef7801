/*
 * Tries to refresh the stored session and drops it only when the error says that its refresh token
 * wasn't found. The error test decides between keeping the session and signing out with local
 * scope. Without a session, or after a successful refresh, nothing more is done.
 */
#include "app/lib/domains/shared/services/auth_session_recovery.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/logger.hpp"

namespace quorvel {

// A typed auth error gives its own verdict and the text isn't searched. Other exceptions are
// matched by the code in their message.
bool AuthSessionRecovery::isRefreshTokenNotFoundError(const std::exception& error) {
  if (const auto* auth = dynamic_cast<const platform::supabase::AuthException*>(&error)) {
    return auth->isRefreshTokenNotFound();
  }
  return std::string_view(error.what()).find("refresh_token_not_found") != std::string_view::npos;
}

tk::Future<void> AuthSessionRecovery::clearInvalidLocalSessionIfNeeded(
    std::shared_ptr<platform::supabase::AuthClient> auth) {
  if (!auth->currentSession()) co_return;
  // C++ doesn't allow `co_await` inside a catch handler, so the handler only sets this flag and
  // the sign-out waits until after it.
  bool tokenUnknown = false;
  try {
    co_await auth->refreshSession();
    co_return;
  } catch (const std::exception& e) {
    if (!isRefreshTokenNotFoundError(e)) {
      tk::Log::debug("AuthSessionRecovery: refresh failed ({}), keeping session", e.what());
      co_return;
    }
    tokenUnknown = true;
  }
  if (tokenUnknown) {
    tk::Log::debug("AuthSessionRecovery: refresh token not found, signing out locally");
    co_await auth->signOut(platform::supabase::SignOutScope::local);
  }
}

}  // namespace quorvel
