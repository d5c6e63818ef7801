/*
 * Computes whole-number sizes for editor image blocks and finds an image's ratio from its address
 * or its bytes. The two size functions are pure and share one rounding helper. The address
 * function downloads the body and passes it to the bytes function, which decodes on a worker. On
 * the way back a decoding error message is reduced to an empty result, so callers of the address
 * function can't tell the failures apart.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_size.hpp"

#include <cmath>
#include <span>

#include "platform/http/http_client.hpp"
#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/image/image_decoder.hpp"

namespace quorvel {

namespace sheet_content_image_size_detail {

// std::lround rounds halves away from zero, as the sizes are stored.
int whole(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace sheet_content_image_size_detail

SheetContentImageExpectedSize sheetContentImageDisplayExpectedSize(const SheetContentImageExpectedSize& expected,
                                                                   double displayWidth) {
  using sheet_content_image_size_detail::whole;
  // 0 stands for a side the block does not know.
  const bool known = expected.width >= 1 && expected.height > 0;
  // A 400 × 200 block shown at 280 becomes 280 × 140; with either side unknown it becomes 280 ×
  // 210.
  const double height = known ? displayWidth * expected.height / expected.width : displayWidth * 0.75;
  return {whole(displayWidth), whole(height)};
}

SheetContentImageExpectedSize sheetContentImageExpectedSizeForImageAspect(double width, double aspectRatio) {
  using sheet_content_image_size_detail::whole;
  // Testing both values first keeps a zero ratio out of the division. A width of 280 at ratio 1.5
  // gives 186.67, stored as 187.
  const double height = width > 0 && aspectRatio > 0 ? width / aspectRatio : width * 0.75;
  return {whole(width), whole(height)};
}

tk::Future<std::optional<double>> sheetContentImageWidthOverHeightFromUrl(std::shared_ptr<platform::HttpClient> http,
                                                                          std::string address) {
  // Without a client there is nothing to ask, so the result is the same as for a failed download.
  if (!http) co_return std::nullopt;
  std::string body;
  try {
    auto response = co_await http->send({.method = "GET", .url = address});
    if (response.status != 200) co_return std::nullopt;
    body = std::move(response.body);
  } catch (...) {
    // Exceptions from the request stop here: they are logged at debug level and the caller gets an
    // empty result.
    tk::Log::debug("[SheetContentImage] ratio download failed: {}", tk::describeException(std::current_exception()));
    co_return std::nullopt;
  }
  auto ratio = co_await sheetContentImageWidthOverHeightFromBytes(std::vector<std::uint8_t>(body.begin(), body.end()));
  // The outer level tells whether decoding worked, the inner one whether a ratio exists; both
  // kinds of absence become one empty optional.
  co_return ratio ? *ratio : std::nullopt;
}

tk::Future<tl::expected<std::optional<double>, std::string>> sheetContentImageWidthOverHeightFromBytes(
    std::vector<std::uint8_t> bytes) {
  // The bytes are moved into the closure because the work can outlast this call, whose parameter
  // would be gone by then.
  return tk::runOnWorker([bytes = std::move(bytes)]() -> tl::expected<std::optional<double>, std::string> {
    // The decoded frame lives only inside this call.
    auto decoded = tk::ImageDecoder().decode("image", std::span<const std::uint8_t>(bytes));
    if (!decoded) return tl::unexpected(decoded.error());
    const auto& image = **decoded;
    // A side of 0 counts as a success without a ratio, not as an error, and never reaches the
    // division.
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0) return std::optional<double>();
    return std::optional<double>(static_cast<double>(image.pixelWidth) / image.pixelHeight);
  });
}

}  // namespace quorvel
