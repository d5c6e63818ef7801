#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tl/expected.hpp>
#include <type_traits>

namespace quorvel {

// What went wrong, on the failure side of a FailureOr<T>. One copyable value
// type: the subclasses ServerFailure and AuthFailure only choose the kind, so
// storing them as a Failure (slicing) loses nothing. Two failures are equal
// when they are of the same kind with the same message; the code plays no
// part.
//
//   FailureOr<ReviewSheet> result = ...;
//   if (!result && result.error().is<AuthFailure>()) ...
//   return tl::unexpected<Failure>(ServerFailure(error.what()));
class Failure {
 public:
  enum class Kind { plain, server, auth };

  explicit Failure(std::string message, std::optional<std::string> code = std::nullopt)
      : Failure(Kind::plain, std::move(message), std::move(code)) {}

  [[nodiscard]] Kind kind() const noexcept { return _kind; }
  [[nodiscard]] const std::string& message() const noexcept { return _message; }
  // A short snake-case code; only auth failures carry one.
  [[nodiscard]] const std::optional<std::string>& code() const noexcept { return _code; }

  // Whether this failure is an F: always for Failure, by kind for the subclasses.
  template <class F>
  [[nodiscard]] bool is() const noexcept {
    if constexpr (std::is_same_v<F, Failure>) {
      return true;
    } else {
      return _kind == F::kKind;
    }
  }

  // "ServerFailure(message)".
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const Failure& a, const Failure& b) noexcept {
    return a._kind == b._kind && a._message == b._message;
  }
  friend std::ostream& operator<<(std::ostream& out, const Failure& failure) { return out << failure.toString(); }

 protected:
  Failure(Kind kind, std::string message, std::optional<std::string> code)
      : _kind(kind), _message(std::move(message)), _code(std::move(code)) {}

 private:
  Kind _kind;
  std::string _message;
  std::optional<std::string> _code;
};

// Either a failure or a value (FailureOr<void> for operations that give nothing).
template <class T>
using FailureOr = tl::expected<T, Failure>;

inline std::string Failure::toString() const {
  const char* name = _kind == Kind::server ? "ServerFailure" : _kind == Kind::auth ? "AuthFailure" : "Failure";
  return std::string(name) + "(" + _message + ")";
}

}  // namespace quorvel

template <>
struct std::hash<quorvel::Failure> {
  std::size_t operator()(const quorvel::Failure& failure) const noexcept {
    return std::hash<std::string>{}(failure.message()) * 31 + static_cast<std::size_t>(failure.kind());
  }
};
