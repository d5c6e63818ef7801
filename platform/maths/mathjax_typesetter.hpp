#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/maths/math_worker.hpp"
#include "toolkit/ui/math_typesetter.hpp"

namespace platform {

struct MathJaxTypesetterOptions {
  MathWorkerLauncher launcher;  // NodeMathWorker::launcher(...) in the app
  // How long one formula may take, on the loop's clock; then the worker is
  // stopped and started again for the next formula.
  std::chrono::milliseconds timeout{10000};
  std::size_t maximumBytes = std::size_t{16} << 20;  // kept formulas, least recently used go first
  std::size_t maximumSourceBytes = 16384;            // longer sources are refused without asking
};

// The app's one maths typesetter: TeX into SVG through one long-lived worker
// (MathJax in node, `mathjax_worker.cjs`), one formula at a time. Drawings are
// kept by request (source, kind, size, colour) and the worker's answers by
// formula, so another size or colour needs no new answer; all within a
// memory bound, least recently used first out.
// Requests for a formula already asked for wait for the same answer. A
// refusal is kept too (it depends on the source alone); a worker that exits
// or stays silent past the timeout fails its formula and is started again
// for the next one. Loop thread only; must go before its loop.
class MathJaxTypesetter final : public tk::MathTypesetter {
 public:
  explicit MathJaxTypesetter(MathJaxTypesetterOptions options);
  ~MathJaxTypesetter() override;
  MathJaxTypesetter(const MathJaxTypesetter&) = delete;
  MathJaxTypesetter& operator=(const MathJaxTypesetter&) = delete;

  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) override;

  std::size_t currentBytes() const noexcept;
  int workersStarted() const noexcept;
  // Nothing asked and not answered yet (a still picture may be taken).
  bool idle() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
