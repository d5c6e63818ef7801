#pragma once

#include <string>

#include "toolkit/async/future.hpp"

namespace platform {

// How the capture client reaches the analytics service: one JSON batch
// POSTed to an address. The HTTP implementation adapts the app's HTTP client;
// tests use RecordingCaptureTransport.
class CaptureTransport {
 public:
  virtual ~CaptureTransport() = default;
  // True for a 2xx answer; every failure is false, never an error.
  virtual tk::Future<bool> send(std::string address, std::string jsonBody) = 0;
};

}  // namespace platform
