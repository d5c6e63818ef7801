#pragma once

#include "app/lib/domains/main/modules/auth/domain/entities/auth_user.hpp"
#include "platform/supabase/user.hpp"

namespace quorvel {

// The app's view of a backend auth user.
class SupabaseAuthUser {
 public:
  SupabaseAuthUser() = delete;
  static AuthUser fromSupabaseUser(const platform::supabase::User& user) { return {user.id, user.isAnonymous}; }
};

}  // namespace quorvel
