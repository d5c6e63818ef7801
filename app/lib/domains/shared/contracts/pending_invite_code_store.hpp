#pragma once

#include <string>

#include "toolkit/async/future.hpp"

namespace quorvel {

// Where a family invitation met before onboarding waits for the family
// screens: the family onboarding store keeps it.
class PendingInviteCodeStore {
 public:
  virtual ~PendingInviteCodeStore() = default;
  // Keeps `code` trimmed and upper-cased; the future fails when it was not kept.
  virtual tk::Future<void> savePendingCode(std::string code) = 0;
};

}  // namespace quorvel
