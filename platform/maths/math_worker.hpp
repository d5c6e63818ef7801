#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// What a running worker reports, always on the loop that started it. After
// `onExit` nothing more arrives.
struct MathWorkerEvents {
  std::function<void(std::string line)> onLine;
  std::function<void()> onExit;
};

// One running typesetting worker: request lines go in, answer lines come back
// through its events. Destroying it stops the worker; no event arrives after.
class MathWorker {
 public:
  virtual ~MathWorker() = default;
  // One line (without its line break). A worker that has gone drops it; its
  // exit is reported through the events.
  virtual void send(const std::string& line) = 0;

 protected:
  MathWorker() = default;
  MathWorker(const MathWorker&) = default;
  MathWorker& operator=(const MathWorker&) = default;
};

// Starts a worker, or throws when it cannot.
using MathWorkerLauncher = std::function<std::unique_ptr<MathWorker>(MathWorkerEvents events)>;

}  // namespace platform
