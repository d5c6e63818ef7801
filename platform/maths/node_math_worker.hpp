#pragma once

#include <memory>
#include <string>

#include "platform/maths/math_worker.hpp"

namespace platform {

struct NodeMathWorkerOptions {
  std::string node = "node";  // looked up on PATH unless it holds a slash
  std::string script;         // platform/maths/mathjax_worker.cjs
  std::string nodeModules;    // the folder holding mathjax-full
};

// The worker as a node process speaking over its standard input and output.
// A thread of its own reads the answers and posts them to the loop that
// started it; stopping kills the process and waits for both.
class NodeMathWorker final : public MathWorker {
 public:
  // Throws std::system_error when the process cannot start.
  NodeMathWorker(const NodeMathWorkerOptions& options, MathWorkerEvents events);
  static MathWorkerLauncher launcher(NodeMathWorkerOptions options);

  ~NodeMathWorker() override;
  NodeMathWorker(const NodeMathWorker&) = delete;
  NodeMathWorker& operator=(const NodeMathWorker&) = delete;

  void send(const std::string& line) override;

 private:
  struct Process;
  std::unique_ptr<Process> _process;
};

}  // namespace platform
