#pragma once

#include <cstdint>
#include <string>

#include <tl/expected.hpp>

#include "devbackend/backend_context.hpp"

namespace devbackend {

// A device whose account was lost takes its profile back into the account it
// is signed in with now (a PATCH of the profile's uuid to the caller). The row
// moves, with every row and stored object its old owner held, only when the
// caller has no profile yet and the old owner is gone, or is anonymous and the
// caller's account names the profile in "user_profile_id". False when refused.
tl::expected<bool, ApiError> takeOverProfile(BackendContext& context, const AuthContext& caller,
                                             std::int64_t profileId, const std::string& owner);

}  // namespace devbackend
