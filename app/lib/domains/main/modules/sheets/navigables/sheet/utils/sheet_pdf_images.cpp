/*
 * Gathers the bytes of the images a Markdown text refers to, keyed by the path or address read
 * from it. Storage paths are exchanged for signed addresses in one call, then these and the web
 * addresses are fetched and awaited together. Keys and fetches are two lists that must stay
 * aligned, since a body finds its key by position alone.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_images.hpp"

#include <set>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "toolkit/async/when_all.hpp"

namespace quorvel {

namespace sheet_pdf_images_detail {

// The web-address images of a text, first seen first.
std::vector<std::string> webImages(std::string_view markdown) {
  static const sheet_content_regex::Regex image(R"(!\[[^\]]*\]\(([^)]+)\))");
  std::vector<std::string> out;
  std::set<std::string> seen;
  std::size_t at = 0;
  while (auto match = image.find(markdown, at)) {
    at = match->whole.end;
    const auto reference = SheetContentSheetImageStorage::parseMarkdownImageHref(match->group(markdown, 1));
    if (reference.path.starts_with("http://") || reference.path.starts_with("https://")) {
      // The set keeps a repeated address from being fetched twice, while the vector keeps the
      // order: a, b, a gives a, b.
      if (seen.insert(reference.path).second) out.push_back(reference.path);
    }
  }
  return out;
}

// Takes the address by value because the coroutine may outlive the caller's string. A failure
// caught here becomes an empty body, so one bad image does not break the joint wait.
tk::Future<std::vector<std::uint8_t>> fetch(platform::HttpClient& http, std::string url) {
  if (url.empty()) co_return std::vector<std::uint8_t>{};
  try {
    platform::HttpRequest request;
    request.url = url;
    auto response = co_await http.send(std::move(request));
    if (response.status != 200 || response.body.empty()) co_return std::vector<std::uint8_t>{};
    co_return std::vector<std::uint8_t>(response.body.begin(), response.body.end());
  } catch (const std::exception&) {
    co_return std::vector<std::uint8_t>{};
  }
}

}  // namespace sheet_pdf_images_detail

tk::Future<SheetPdfImageSource> sheetPdfLoadImageCache(SheetPdfSignUrls signUrls, platform::HttpClient& http,
                                                       std::string markdown) {
  using namespace sheet_pdf_images_detail;
  SheetPdfImageSource cache;
  const auto paths = SheetContentSheetImageStorage::extractPathsFromMarkdown(markdown);
  std::vector<std::string> urls;
  if (!paths.empty()) urls = co_await signUrls(paths);
  std::vector<std::string> keys;
  std::vector<tk::Future<std::vector<std::uint8_t>>> fetches;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    keys.push_back(paths[i]);
    // With three paths but only two addresses returned, the third fetch gets an empty address and
    // sends no request.
    fetches.push_back(fetch(http, i < urls.size() ? urls[i] : std::string()));
  }
  for (const auto& url : webImages(markdown)) {
    keys.push_back(url);
    fetches.push_back(fetch(http, url));
  }
  auto bodies = co_await tk::whenAll(std::move(fetches));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!bodies[i].empty()) cache.bytesByPath.emplace(keys[i], std::move(bodies[i]));
  }
  co_return cache;
}

}  // namespace quorvel
