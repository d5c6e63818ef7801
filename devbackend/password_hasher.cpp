/*
 * Hashes and checks passwords on a thread pool and posts each result to the loop's executor, where
 * the caller's callback runs. The static hashNow and verifyNow do the work and share no state;
 * hash and verify only carry arguments and results between the threads.
 */
#include "devbackend/password_hasher.hpp"

#include <argon2.h>
#include <boost/asio/post.hpp>

#include <stdexcept>
#include <vector>

#include "toolkit/base/crypto.hpp"

namespace devbackend {

namespace {
// The commonly recommended Argon2id cost: 19 MiB, two passes, one lane.
constexpr std::uint32_t kTimeCost = 2;
constexpr std::uint32_t kMemoryKiB = 19 * 1024;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
}  // namespace

PasswordHasher::PasswordHasher(boost::asio::any_io_executor loop, std::size_t threads)
    : _loop(std::move(loop)), _pool(threads) {}

PasswordHasher::~PasswordHasher() { stop(); }

// The callback of a request dropped from the queue is never called, so callers must not wait for
// it.
void PasswordHasher::stop() {
  _pool.stop();
  _pool.join();
}

std::string PasswordHasher::hashNow(std::string_view password) {
  const auto salt = tk::randomBytes(kSaltBytes);
  // The length counts the terminating zero, which is where the string built from encoded.data()
  // below ends.
  const std::size_t length = argon2_encodedlen(kTimeCost, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id);
  std::vector<char> encoded(length);
  const int rc = argon2id_hash_encoded(kTimeCost, kMemoryKiB, kLanes, password.data(), password.size(), salt.data(),
                                       salt.size(), kHashBytes, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) throw std::runtime_error(argon2_error_message(rc));
  return std::string(encoded.data());
}

bool PasswordHasher::verifyNow(std::string_view encoded, std::string_view password) {
  if (encoded.empty()) return false;
  // The C function needs a zero-terminated string, which a string_view does not promise.
  const std::string text{encoded};
  // Cost and salt are read from the encoded text, so hashes made with other costs still verify.
  return argon2id_verify(text.c_str(), password.data(), password.size()) == ARGON2_OK;
}

void PasswordHasher::hash(std::string password, std::function<void(std::string)> done) {
  // Copies the executor instead of capturing this, so the task touches no member of the hasher.
  boost::asio::post(_pool, [loop = _loop, password = std::move(password), done = std::move(done)]() mutable {
    std::string result = hashNow(password);
    boost::asio::post(loop, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  });
}

void PasswordHasher::verify(std::string encoded, std::string password, std::function<void(bool)> done) {
  boost::asio::post(_pool, [loop = _loop, encoded = std::move(encoded), password = std::move(password),
                            done = std::move(done)]() mutable {
    const bool ok = verifyNow(encoded, password);
    boost::asio::post(loop, [done = std::move(done), ok] { done(ok); });
  });
}

}  // namespace devbackend
