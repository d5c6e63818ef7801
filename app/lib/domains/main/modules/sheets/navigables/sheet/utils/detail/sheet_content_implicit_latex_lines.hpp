#pragma once

#include <string>
#include <string_view>

namespace quorvel::sheet_content_implicit_latex {

// The implicit maths pass fed one line at a time, so that a caller that
// already walks the lines writes the result in the same pass; it keeps what
// spans lines (code fences, display blocks). Lines are joined with LF.
class Lines {
 public:
  void append(std::string& out, std::string_view line);

 private:
  bool _first = true;
  bool _inFence = false;
  bool _inDisplay = false;
};

}  // namespace quorvel::sheet_content_implicit_latex
