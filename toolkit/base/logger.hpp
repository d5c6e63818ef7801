#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tk {

// The process-wide logger. Lines are written exactly as given, one per call,
// to stderr unless a capture is active. Safe to call from any thread.
class Log {
 public:
  Log() = delete;

  // Printed in every build.
  static void console(std::string_view line);

  // Printed only in builds without NDEBUG; the call is empty otherwise.
  static void debug([[maybe_unused]] std::string_view line) {
#ifndef NDEBUG
    write(line);
#endif
  }

  // Formatting overloads; in release builds debug() does not even format.
  template <typename Arg, typename... Args>
  static void console(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    write(fmt::format(format, std::forward<Arg>(arg), std::forward<Args>(args)...));
  }

  template <typename Arg, typename... Args>
  static void debug([[maybe_unused]] fmt::format_string<Arg, Args...> format, [[maybe_unused]] Arg&& arg,
                    [[maybe_unused]] Args&&... args) {
#ifndef NDEBUG
    write(fmt::format(format, std::forward<Arg>(arg), std::forward<Args>(args)...));
#endif
  }

  // Collects lines instead of printing them while alive, then puts back
  // whatever sink was there before. Captures nest; destroy them in reverse order.
  class ScopedCapture {
   public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;

   private:
    std::vector<std::string> _lines;
    std::function<void(std::string_view)> _previous;
  };

 private:
  using Sink = std::function<void(std::string_view)>;

  static void write(std::string_view line);
  // Swaps the active sink (empty means stderr) and returns the old one.
  static Sink exchangeSink(Sink sink);
};

}  // namespace tk
