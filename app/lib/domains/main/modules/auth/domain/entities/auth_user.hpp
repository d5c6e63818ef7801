#pragma once

#include <string>

namespace quorvel {

// The signed-in account as the app sees it: the backend auth user id (a UUID)
// and whether the account is anonymous.
class AuthUser {
 public:
  AuthUser(std::string id, bool isAnonymous) : _id(std::move(id)), _isAnonymous(isAnonymous) {}

  [[nodiscard]] const std::string& id() const noexcept { return _id; }
  [[nodiscard]] bool isAnonymous() const noexcept { return _isAnonymous; }

  friend bool operator==(const AuthUser&, const AuthUser&) = default;

 private:
  std::string _id;
  bool _isAnonymous;
};

}  // namespace quorvel
