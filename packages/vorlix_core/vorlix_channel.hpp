#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace vorlix {

// How the SDK's facades reach the native side: one method call, JSON
// arguments in, the JSON answer out. Tests pass a function of their own.
using InvokeMethod =
    std::function<tk::Future<nlohmann::ordered_json>(std::string method, nlohmann::ordered_json arguments)>;

// Calls over `channel` with the standard codec; an answer JSON cannot hold
// fails the call.
InvokeMethod invokeOverChannel(tk::MethodChannel channel);

// The answer, or the failure: a missing invoke fails ("channel not connected"),
// a throwing one fails instead of throwing.
tk::Future<nlohmann::ordered_json> invokeChecked(InvokeMethod invoke, std::string method,
                                                 nlohmann::ordered_json arguments);

// As invokeChecked, but any failure becomes the debug line
// "[<tag>] <method> failed: <error>" and the call completes normally.
tk::Future<void> invokeGuarded(InvokeMethod invoke, std::string tag, std::string method,
                               nlohmann::ordered_json arguments);

// The answer as invokeChecked gives it, or nothing after a debug line as
// invokeGuarded writes it.
tk::Future<std::optional<nlohmann::ordered_json>> invokeForAnswer(InvokeMethod invoke, std::string tag,
                                                                  std::string method,
                                                                  nlohmann::ordered_json arguments);

// An "initialize" call: the answer read as a VorlixInitResult, status
// unknown after a failure (a debug line as invokeGuarded writes it).
tk::Future<VorlixInitResult> invokeForInitResult(InvokeMethod invoke, std::string tag,
                                                 nlohmann::ordered_json arguments = nullptr);

// True when `text` holds nothing but white space.
bool isBlank(std::string_view text);

}  // namespace vorlix
