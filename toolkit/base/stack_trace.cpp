/*
 * Captures a stack as bare addresses and looks up symbols only when the text is asked for. A trace
 * holds either addresses or ready text, and toString() prefers the addresses. For each one it asks
 * Boost for the function, file and line, and scriptAddress() shortens the file path once
 * inRepository() has cut off the repository's root. A frame without a name is printed as its
 * address, with the program's build id, which is read from the ELF notes on first use and then
 * kept.
 */
#include "toolkit/base/stack_trace.hpp"

#define BOOST_STACKTRACE_LINK
#include <elf.h>
#include <link.h>

#include <boost/stacktrace/frame.hpp>
#include <boost/stacktrace/stacktrace.hpp>
#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <string_view>

namespace tk {

namespace stack_trace_detail {

// The build gives the repository's root; else this file's place in it does.
// Compiler caches write paths relative to the build folder into __FILE__,
// while the debug information names files by absolute paths.
constexpr std::string_view kThisFile = __FILE__;
// Must match where this file lives: after a move, compiledRoot() would return nothing until this
// is changed too.
constexpr std::string_view kThisPath = "toolkit/base/stack_trace.cpp";

std::string_view compiledRoot() {
  // The result keeps its trailing slash: "/src/toolkit/base/stack_trace.cpp" gives "/src/".
  if (kThisFile.ends_with(kThisPath)) return kThisFile.substr(0, kThisFile.size() - kThisPath.size());
  return {};
}

// `path` without the repository's root, if it starts with it.
std::optional<std::string_view> inRepository(std::string_view path) {
#ifdef QUORVEL_SOURCE_DIR
  // Has to end in a slash. Otherwise the rest would start with one, and scriptAddress() would see
  // an empty top folder.
  constexpr std::string_view kBuildRoot = QUORVEL_SOURCE_DIR;
  if (path.starts_with(kBuildRoot)) return path.substr(kBuildRoot.size());
#endif
  const auto root = compiledRoot();
  if (!root.empty() && path.starts_with(root)) return path.substr(root.size());
  return std::nullopt;
}

// The program's GNU build id, read from its notes once.
std::string readBuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        auto& text = *static_cast<std::string*>(out);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& header = info->dlpi_phdr[i];
          if (header.p_type != PT_NOTE) continue;
          const auto* note = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
          std::size_t offset = 0;
          // A segment can hold several notes, so walk them while a whole header still fits.
          while (offset + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
            const auto* nhdr = reinterpret_cast<const ElfW(Nhdr)*>(note + offset);
            // Name and descriptor are each padded to 4 bytes: a size of 4 stays 4, a size of 5
            // becomes 8.
            const std::size_t nameSize = (nhdr->n_namesz + 3) & ~std::size_t{3};
            const std::size_t descSize = (nhdr->n_descsz + 3) & ~std::size_t{3};
            const char* name = note + offset + sizeof(ElfW(Nhdr));
            // The name size counts the terminating null, so "GNU" has 4 bytes and memcmp covers
            // the null as well.
            if (nhdr->n_type == NT_GNU_BUILD_ID && nhdr->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              const auto* desc = reinterpret_cast<const unsigned char*>(name + nameSize);
              for (std::size_t k = 0; k < nhdr->n_descsz; ++k) text += fmt::format("{:02x}", desc[k]);
              // A non-zero result ends the iteration over loaded objects.
              return 1;
            }
            offset += sizeof(ElfW(Nhdr)) + nameSize + descSize;
          }
        }
        return 1;  // the first object is the program itself
      },
      &id);
  return id;
}

const std::string& buildId() {
  static const std::string id = readBuildId();
  return id;
}

}  // namespace stack_trace_detail

StackTrace StackTrace::current(std::size_t skip) {
  StackTrace trace;
  // One frame for this function.
  const boost::stacktrace::stacktrace frames(skip + 1, static_cast<std::size_t>(-1));
  trace._addresses.reserve(frames.size());
  for (const auto& frame : frames) trace._addresses.push_back(reinterpret_cast<std::uintptr_t>(frame.address()));
  return trace;
}

StackTrace StackTrace::fromString(std::string text) {
  StackTrace trace;
  trace._text = std::move(text);
  return trace;
}

const StackTrace& StackTrace::empty() {
  static const StackTrace trace;
  return trace;
}

std::string StackTrace::scriptAddress(const std::string& sourceFile) {
  std::string_view path = sourceFile;
  // Taken before the root is cut off, since the check against kTops below applies just to paths
  // that came in relative.
  const bool absolute = path.starts_with('/');
  if (const auto inside = stack_trace_detail::inRepository(path)) {
    path = *inside;
  } else if (absolute) {
    // The standard library's headers, wherever the toolchain keeps them.
    const auto cxx = path.find("/include/c++/");
    if (cxx != std::string_view::npos) {
      auto rest = path.substr(cxx + std::strlen("/include/c++/"));
      const auto version = rest.find('/');
      // Drops the version folder too: "/usr/include/c++/N/bits/x.h" becomes "std:bits/x.h".
      if (version != std::string_view::npos) return "std:" + std::string(rest.substr(version + 1));
    }
    return sourceFile;
  }
  while (path.starts_with("./")) path.remove_prefix(2);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return sourceFile;
  auto top = path.substr(0, slash);
  auto rest = path.substr(slash + 1);
  // A relative path of another tree (a system library's build) stays as it is.
  static constexpr std::string_view kTops[] = {"toolkit", "app",       "packages", "platform", "devbackend",
                                               "host",    "extension", "bench",    "frameworks", "plugins"};
  if (!absolute && std::find(std::begin(kTops), std::end(kTops), top) == std::end(kTops)) return sourceFile;
  if (top == "toolkit") return "package:tk/" + std::string(rest);
  if (top == "app") {
    // "app/lib/main.cpp" and "app/main.cpp" therefore both give "package:quorvel_app/main.cpp".
    if (rest.starts_with("lib/")) rest.remove_prefix(4);
    return "package:quorvel_app/" + std::string(rest);
  }
  if (top == "packages" || top == "frameworks" || top == "plugins") {
    const auto next = rest.find('/');
    // "packages/foo/a.cpp" gives "package:foo/a.cpp". A file directly in the folder has no package
    // name and takes the general form below, "package:packages/a.cpp".
    if (next != std::string_view::npos) return "package:" + std::string(rest);
  }
  return "package:" + std::string(top) + "/" + std::string(rest);
}

std::string StackTrace::toString() const {
  if (_addresses.empty()) return _text;
  std::string out;
  bool wroteBuildId = false;
  std::size_t n = 0;
  for (const auto address : _addresses) {
    const boost::stacktrace::frame frame(reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(address));
    auto name = frame.name();
    if (name.empty()) {
      // The id is looked up and written at most once per text, and not at all when each frame has
      // a name.
      if (!wroteBuildId) {
        out += fmt::format("build_id: '{}'\n", stack_trace_detail::buildId());
        wroteBuildId = true;
      }
      out += fmt::format("#{} abs {:016x}\n", n++, address);
      continue;
    }
    const auto file = frame.source_file();
    if (file.empty()) {
      out += fmt::format("#{} {} (<unknown>)\n", n++, name);
    } else {
      const auto line = frame.source_line();
      if (line > 0) {
        out += fmt::format("#{} {} ({}:{})\n", n++, name, scriptAddress(file), line);
      } else {
        out += fmt::format("#{} {} ({})\n", n++, name, scriptAddress(file));
      }
    }
  }
  return out;
}

}  // namespace tk
