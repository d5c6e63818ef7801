#pragma once

#include <optional>

#include "platform/supabase/session.hpp"

namespace platform::supabase {

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated, passwordRecovery };

// What the auth-state stream gives: the latest event and the session after it.
struct AuthState {
  AuthChangeEvent event = AuthChangeEvent::initialSession;
  std::optional<Session> session;
};

}  // namespace platform::supabase
