#pragma once

#include <optional>
#include <utility>

#include "toolkit/async/unique_function.hpp"
#include "toolkit/channels/byte_buffer.hpp"

namespace tk {

// The one answer to a message. Answering nullopt says that nobody handled it; a
// reply dropped without an answer says the same, so a sender never waits forever.
// Later answers after the first are ignored.
class BinaryReply {
 public:
  using Callback = UniqueFunction<void(std::optional<ByteBuffer>)>;

  BinaryReply() = default;
  explicit BinaryReply(Callback callback) : _callback(std::move(callback)) {}
  BinaryReply(BinaryReply&&) noexcept = default;
  BinaryReply& operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
      answerUnhandled();
      _callback = std::move(other._callback);
    }
    return *this;
  }
  BinaryReply(const BinaryReply&) = delete;
  BinaryReply& operator=(const BinaryReply&) = delete;
  ~BinaryReply() { answerUnhandled(); }

  void operator()(std::optional<ByteBuffer> reply) {
    if (!_callback) return;
    auto callback = std::move(_callback);
    _callback = nullptr;
    callback(std::move(reply));
  }
  [[nodiscard]] bool isAnswered() const noexcept { return !_callback; }

 private:
  void answerUnhandled() noexcept {
    if (!_callback) return;
    try {
      (*this)(std::nullopt);
    } catch (...) {
      // Nobody to tell: the sender's side is gone.
    }
  }

  Callback _callback;
};

}  // namespace tk
