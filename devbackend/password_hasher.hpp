#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace devbackend {

// Argon2id password hashes, computed on worker threads so the server's loop
// keeps serving; results come back on the loop's executor.
class PasswordHasher {
 public:
  explicit PasswordHasher(boost::asio::any_io_executor loop, std::size_t threads = 2);
  ~PasswordHasher();
  PasswordHasher(const PasswordHasher&) = delete;
  PasswordHasher& operator=(const PasswordHasher&) = delete;

  void hash(std::string password, std::function<void(std::string)> done);
  void verify(std::string encoded, std::string password, std::function<void(bool)> done);

  static std::string hashNow(std::string_view password);
  static bool verifyNow(std::string_view encoded, std::string_view password);

  // Waits for running hashes; later requests are dropped.
  void stop();

 private:
  boost::asio::any_io_executor _loop;
  boost::asio::thread_pool _pool;
};

}  // namespace devbackend
