#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

// The calls that led somewhere, captured cheaply and described on demand.
// `toString()` gives one line per frame, innermost first:
//   #<n> <function> (<file>:<line>)
// with the repository's files as "package:<library>/<path>" (the toolkit's
// library is "tk", the app's "quorvel_app", a package's its own name), the
// standard library's headers as "std:<path>", other files as their path, and
// a frame without symbols as "#<n> abs <hex address>" after a first line
// "build_id: '<hex>'" naming the program's build.
class StackTrace {
 public:
  StackTrace() = default;
  // The caller's stack, without this call's own frames; `skip` more dropped.
  static StackTrace current(std::size_t skip = 0);
  // A trace given as text (from another runtime, a test).
  static StackTrace fromString(std::string text);
  static const StackTrace& empty();

  [[nodiscard]] bool isEmpty() const noexcept { return _addresses.empty() && _text.empty(); }
  [[nodiscard]] std::string toString() const;

  // "package:tk/ui/widgets_binding.cpp" for a file of the repository, and so
  // on as above; exposed for its tests.
  static std::string scriptAddress(const std::string& sourceFile);

 private:
  std::vector<std::uintptr_t> _addresses;
  std::string _text;
};

}  // namespace tk
