#pragma once

#include <optional>
#include <string_view>

namespace vorlix::native {

// What an SDK backend answer means for the one who sent it.
enum class SendOutcome {
  done,          // sent, or refused for good
  unauthorized,  // the session needs renewing
  disabled,      // the backend switched the product off
  retryLater,    // busy, failing or unreachable
};

// `status` is none when no answer came. The body and label are for the log of
// a real core; the outcome depends on the status alone.
constexpr SendOutcome makeSendOutcome(std::optional<int> status, std::string_view /*body*/ = {},
                                      std::string_view /*label*/ = {}) {
  if (!status) return SendOutcome::retryLater;
  const int code = *status;
  if (code >= 200 && code < 300) return SendOutcome::done;
  if (code == 401) return SendOutcome::unauthorized;
  if (code == 403) return SendOutcome::disabled;
  if (code == 408 || code == 429 || code >= 500) return SendOutcome::retryLater;
  return SendOutcome::done;
}

}  // namespace vorlix::native
