#include "toolkit/base/atomic_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "toolkit/base/crypto.hpp"

namespace tk {

namespace {

namespace fs = std::filesystem;

std::string lastError() { return std::system_category().message(errno); }

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : _fd{fd} {}
  ~Fd() {
    if (_fd >= 0) {
      ::close(_fd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  [[nodiscard]] int get() const { return _fd; }
  [[nodiscard]] bool valid() const { return _fd >= 0; }
  // Closes now so that a failing close can be reported.
  bool close() {
    const int fd = std::exchange(_fd, -1);
    return ::close(fd) == 0;
  }

 private:
  int _fd;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string writeOrFail(const fs::path& target, std::string_view contents) {
  const auto directory = target.has_parent_path() ? target.parent_path() : fs::path{"."};
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    return fmt::format("cannot create directory {}: {}", directory, ec.message());
  }
  // A temporary in the same directory, so the rename cannot cross file systems.
  const auto bytes = randomBytes(6);
  const auto temporary = directory / fmt::format(".{}.tmp-{:02x}", target.filename().string(), fmt::join(bytes, ""));
  Fd fd{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (!fd.valid()) {
    return fmt::format("cannot create {}: {}", temporary, lastError());
  }
  std::string failure;
  if (!writeAll(fd.get(), contents)) {
    failure = fmt::format("cannot write {}: {}", temporary, lastError());
  } else if (::fsync(fd.get()) != 0) {
    failure = fmt::format("cannot sync {}: {}", temporary, lastError());
  } else if (!fd.close()) {
    failure = fmt::format("cannot close {}: {}", temporary, lastError());
  } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    failure = fmt::format("cannot rename {} to {}: {}", temporary, target, lastError());
  }
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    return failure;
  }
  // Make the rename itself durable; the data is already safe, so a failure here is not reported.
  if (Fd dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; dir.valid()) {
    ::fsync(dir.get());
  }
  return {};
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& target, std::string_view contents) {
  try {
    return writeOrFail(target, contents);
  } catch (const std::exception& e) {
    // randomBytes or the path formatting; reported through the result like any other failure.
    return e.what();
  }
}

}  // namespace tk
