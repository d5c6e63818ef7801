#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_html_builder.hpp"
#include "platform/http/http_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Signed addresses of storage paths, in their order ("" where none).
using SheetPdfSignUrls = std::function<tk::Future<std::vector<std::string>>(std::vector<std::string>)>;

// Fetches every image of a slice at once before it is laid out: storage
// paths through their signed addresses, web addresses as they are. An image
// that cannot be had (no address, a status other than 200, an empty body, a
// failed request) is left without bytes; the load itself does not fail on it.
tk::Future<SheetPdfImageSource> sheetPdfLoadImageCache(SheetPdfSignUrls signUrls, platform::HttpClient& http,
                                                       std::string markdown);

}  // namespace quorvel
