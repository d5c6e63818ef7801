/*
 * Turns an image source into bytes, choosing the route by the shape of the string. Web addresses
 * go to the installed fetch, other sources with "://" are refused, and the rest is checked as a
 * relative path and read on a worker. Refusals come back as failed futures, so a caller has one
 * way to handle errors.
 */
#include "toolkit/image/asset_image_loader.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "toolkit/async/run_on_worker.hpp"

namespace tk {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Relative, no `..` step, no NUL: the path cannot name anything outside the root.
bool staysInsideRoot(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find('\0') != std::string_view::npos) {
    return false;
  }
  // "C:" style roots too: a drive letter would replace the root when joined.
  if (path.size() >= 2 && path[1] == ':') return false;
  // Compares whole steps, so "a..b" passes while "a/../b" fails at its second step. At the last
  // step end is the size, start becomes size + 1 and the loop ends.
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::uint8_t> readAsset(const std::filesystem::path& path, const std::string& source) {
  std::ifstream in(path, std::ios::binary);
  // Opening a directory can succeed on some platforms, hence the second test.
  if (!in || std::filesystem::is_directory(path)) throw std::runtime_error("image asset not found: " + source);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("image asset could not be read: " + source);
  return bytes;
}

}  // namespace

AssetImageLoader::AssetImageLoader(std::filesystem::path assetRoot, Fetch fetch)
    : _assetRoot(std::move(assetRoot)), _fetch(std::move(fetch)) {}

bool AssetImageLoader::isAddress(std::string_view source) {
  return startsWithNoCase(source, "http://") || startsWithNoCase(source, "https://");
}

Future<std::vector<std::uint8_t>> AssetImageLoader::load(const std::string& source) {
  using Bytes = std::vector<std::uint8_t>;
  if (isAddress(source)) {
    if (!_fetch) return Future<Bytes>::error(std::runtime_error("no image fetcher for " + source));
    // A fetch that throws at once is reported like one whose future fails.
    try {
      return _fetch(source);
    } catch (...) {
      return Future<Bytes>::error(std::current_exception());
    }
  }
  if (source.find("://") != std::string::npos) {
    return Future<Bytes>::error(std::runtime_error("unsupported image address: " + source));
  }
  if (!staysInsideRoot(source)) {
    return Future<Bytes>::error(std::runtime_error("image asset path leaves the asset folder: " + source));
  }
  // Path and source are copied into the job, which may run after this call has returned.
  return runOnWorker([path = _assetRoot / source, source] { return readAsset(path, source); });
}

}  // namespace tk
