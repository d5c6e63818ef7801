#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"
#include "toolkit/async/future.hpp"

namespace platform {
class HttpClient;
}

namespace quorvel {

// The size an editor image block is shown at for `displayWidth`: the block's
// own ratio when both sides are known (the width at least 1), else 3/4; both
// rounded halves away from zero.
SheetContentImageExpectedSize sheetContentImageDisplayExpectedSize(const SheetContentImageExpectedSize& expected,
                                                                   double displayWidth = 280);

// The expected size of an image `width` wide at `aspectRatio` (width over
// height); 3/4 of the width high when either is not positive.
SheetContentImageExpectedSize sheetContentImageExpectedSizeForImageAspect(double width, double aspectRatio);

// Width over height of the image at `address`, downloaded with one GET; none
// for any other status than 200, a network failure or undecodable bytes.
tk::Future<std::optional<double>> sheetContentImageWidthOverHeightFromUrl(std::shared_ptr<platform::HttpClient> http,
                                                                          std::string address);

// Width over height of the first frame of an encoded image, decoded on a
// worker; none when a side is 0. A decoding failure comes back as its message.
tk::Future<tl::expected<std::optional<double>, std::string>> sheetContentImageWidthOverHeightFromBytes(
    std::vector<std::uint8_t> bytes);

}  // namespace quorvel
