#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vorlix::testing {

// The names `nm -DC --defined-only` lists for a shared library: what it
// exports, demangled.
inline std::vector<std::string> exportedNames(const std::string& library) {
  const std::string command = "nm -DC --defined-only '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::vector<std::string> names;
  if (!pipe) return names;
  std::array<char, 4096> line{};
  while (std::fgets(line.data(), line.size(), pipe.get())) {
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // "<address> <type> <name>"
    const auto first = text.find(' ');
    const auto second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second != std::string::npos) names.push_back(text.substr(second + 1));
  }
  return names;
}

}  // namespace vorlix::testing
