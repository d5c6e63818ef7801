/*
 * Wraps one native method call in layers, each deciding how a failure looks to its caller. The
 * innermost sends over a method channel and converts JSON both ways; the next turns a missing or
 * throwing function into a failed future. Above them, failures become a debug line and an empty
 * answer, from which the void and the initialization forms are built.
 */
#include "packages/vorlix_core/vorlix_channel.hpp"

#include <exception>
#include <stdexcept>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace vorlix {

namespace {

// Takes its parameters by value because a coroutine keeps its own copies across the suspension,
// while the caller's may be gone by then.
tk::Future<nlohmann::ordered_json> invokeOver(tk::MethodChannel channel, std::string method,
                                              nlohmann::ordered_json arguments) {
  const auto answer = co_await channel.invokeMethod(std::move(method), tk::EncodableValue::fromJson(arguments));
  auto json = answer.toJson();
  // Thrown inside a coroutine, this fails the returned future instead of leaving the call
  // directly.
  if (!json) throw std::runtime_error("undecodable answer: " + json.error());
  co_return std::move(*json);
}

}  // namespace

InvokeMethod invokeOverChannel(tk::MethodChannel channel) {
  // The lambda only forwards to the coroutine. Were it a coroutine itself, its captured channel
  // would die with the function object, possibly before the answer arrives.
  return [channel = std::move(channel)](std::string method, nlohmann::ordered_json arguments) {
    return invokeOver(channel, std::move(method), std::move(arguments));
  };
}

tk::Future<nlohmann::ordered_json> invokeChecked(InvokeMethod invoke, std::string method,
                                                 nlohmann::ordered_json arguments) {
  if (!invoke) return tk::Future<nlohmann::ordered_json>::error(std::runtime_error("channel not connected"));
  try {
    // Only an error thrown while starting the call is caught below; a future that fails later is
    // passed on as it is.
    return invoke(std::move(method), std::move(arguments));
  } catch (...) {
    return tk::Future<nlohmann::ordered_json>::error(std::current_exception());
  }
}

// Touches nothing of the caller's object after the first suspension: the
// invoke function is copied in.
tk::Future<std::optional<nlohmann::ordered_json>> invokeForAnswer(InvokeMethod invoke, std::string tag,
                                                                  std::string method,
                                                                  nlohmann::ordered_json arguments) {
  std::exception_ptr failure;
  try {
    // The method name is copied, not moved, because the log line after a failure still needs it.
    // Awaiting inside the try also catches failures that arrive later.
    co_return co_await invokeChecked(std::move(invoke), method, std::move(arguments));
  } catch (...) {
    failure = std::current_exception();
  }
  tk::Log::debug("[{}] {} failed: {}", tag, method, tk::describeException(failure));
  co_return std::nullopt;
}

tk::Future<void> invokeGuarded(InvokeMethod invoke, std::string tag, std::string method,
                               nlohmann::ordered_json arguments) {
  co_await invokeForAnswer(std::move(invoke), std::move(tag), std::move(method), std::move(arguments));
}

tk::Future<VorlixInitResult> invokeForInitResult(InvokeMethod invoke, std::string tag,
                                                 nlohmann::ordered_json arguments) {
  const auto answer = co_await invokeForAnswer(std::move(invoke), std::move(tag), "initialize", std::move(arguments));
  // An empty optional means the call failed, which gives the default result.
  co_return answer ? VorlixInitResult::fromAnswer(*answer) : VorlixInitResult{};
}

// Empty text counts as blank, since the search finds nothing in it either. Only these six ASCII
// characters are white space here; a non-breaking space is not.
bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

}  // namespace vorlix
