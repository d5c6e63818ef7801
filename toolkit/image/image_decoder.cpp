/*
 * Turns the bytes of an image file into ImageData, and reports failure as a string rather than an
 * exception. Control starts in decode, which refuses empty input and sniffs the first bytes. SVG
 * goes to librsvg for its natural size only and its text is kept as it came. Other bytes go
 * through libvips: the format is checked against a short list, the pixel count against a bound,
 * and the result is brought to four 8-bit bands and premultiplied. The inner functions leave the
 * source out of their errors; decode adds it.
 */
#include "toolkit/image/image_decoder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <librsvg/rsvg.h>
#include <vips/vips8>

#include "toolkit/image/vips_startup.hpp"

namespace tk {

namespace {

// Lets unique_ptr own objects from the C libraries, so the early returns below release them too.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

// CSS pixels per unit at 96 dpi; font-relative units use the default 16px font.
double lengthInPixels(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX: return length.length;
    case RSVG_UNIT_IN: return length.length * 96;
    case RSVG_UNIT_CM: return length.length * 96 / 2.54;
    case RSVG_UNIT_MM: return length.length * 96 / 25.4;
    case RSVG_UNIT_PT: return length.length * 96 / 72;
    case RSVG_UNIT_PC: return length.length * 16;
    case RSVG_UNIT_EM: return length.length * 16;
    case RSVG_UNIT_EX: return length.length * 8;
    // A percentage has no size without a container; it falls through to 0, which the callers read
    // as no usable length.
    case RSVG_UNIT_PERCENT: break;
  }
  return 0;
}

// Tries three answers in turn: the size librsvg can give in pixels, then the viewBox with at most
// one absolute side, then a fixed default.
tl::expected<Size, std::string> svgNaturalSize(std::span<const std::uint8_t> bytes) {
  GError* rawError = nullptr;
  // No base address: the document cannot pull in other files.
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_data(bytes.data(), bytes.size(), &rawError));
  // Takes over the error whether or not parsing failed; when it is null the deleter does not run.
  std::unique_ptr<GError, GErrorFree> error(rawError);
  if (!handle) return tl::unexpected(std::string("invalid SVG: ") + (error ? error->message : "unreadable document"));
  // Has to come before the size is asked for, so that physical units resolve at 96 dpi: 1in is 96
  // pixels and 30pt is 40.
  rsvg_handle_set_dpi(handle.get(), 96);

  double width = 0;
  double height = 0;
  // Zero sizes fall through as well, so a Size returned from here has two positive sides.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) && width > 0 && height > 0) {
    return Size{width, height};
  }
  gboolean hasWidth = FALSE;
  gboolean hasHeight = FALSE;
  gboolean hasViewBox = FALSE;
  RsvgLength w{};
  RsvgLength h{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    // One absolute side with a viewBox: the other follows the viewBox's aspect.
    const double aspect = viewBox.height / viewBox.width;
    if (hasWidth && w.unit != RSVG_UNIT_PERCENT && lengthInPixels(w) > 0) {
      return Size{lengthInPixels(w), lengthInPixels(w) * aspect};
    }
    if (hasHeight && h.unit != RSVG_UNIT_PERCENT && lengthInPixels(h) > 0) {
      // With height 50 and a 24x12 viewBox the aspect is 0.5, so the width is 50 / 0.5 = 100.
      return Size{lengthInPixels(h) / aspect, lengthInPixels(h)};
    }
    // Both sides are missing, zero or percentages: viewBox units count as pixels.
    return Size{viewBox.width, viewBox.height};
  }
  // Neither a size nor a viewBox: the default size browsers give such documents.
  return Size{300, 150};
}

// cairo's premultiplication: round(c * a / 255) without a division.
std::uint32_t premultiply(std::uint32_t c, std::uint32_t a) {
  // Both inputs must be at most 255. For c = a = 200: t = 40000 + 128 = 40128, t >> 8 = 156, and
  // (40128 + 156) >> 8 = 157, the rounded value of 156.9.
  const std::uint32_t t = c * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

vips::VImage asRgba8(vips::VImage image) {
  // Comes before the cast because a plain cast clips instead of scaling: 16-bit samples above 255
  // would all turn white.
  if (vips_colourspace_issupported(image.get_image())) image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  switch (image.bands()) {
    case 1: return vips::VImage::bandjoin(std::vector<vips::VImage>{image, image, image}).bandjoin_const({255});
    case 2: {
      auto grey = image.extract_band(0);
      return vips::VImage::bandjoin(std::vector<vips::VImage>{grey, grey, grey, image.extract_band(1)});
    }
    case 3: return image.bandjoin_const({255});
    case 4: return image;
    // More than four bands: the first four are taken as RGBA and the rest dropped.
    default: return image.extract_band(0, vips::VImage::option()->set("n", 4));
  }
}

// Expects a finite ratio above zero, since it divides by it; decode checks that first.
tl::expected<std::shared_ptr<const ImageData>, std::string> decodeRaster(std::string source,
                                                                          std::span<const std::uint8_t> bytes,
                                                                          double ratio) {
  if (!startVips()) return tl::unexpected(std::string("libvips could not start"));
  // Only the formats every backend draws: vips would also open PDF, TIFF and
  // whatever ImageMagick reads, which downloaded bytes must not reach.
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) {
    // The failed search leaves text in vips' error buffer, which would otherwise turn up in a
    // later, unrelated message.
    vips_error_clear();
    return tl::unexpected(std::string("unknown image format"));
  }
  // The class name differs between vips versions; the operation's nickname does not.
  const char* nickname = vips_nickname_find(g_type_from_name(loader));
  const std::string_view loaderName(nickname ? nickname : loader);
  if (loaderName != "pngload_buffer" && loaderName != "jpegload_buffer" && loaderName != "webpload_buffer" &&
      loaderName != "gifload_buffer") {
    return tl::unexpected("unsupported image format (" + std::string(loaderName) + ")");
  }
  try {
    // Truncated or damaged files fail instead of coming out half grey.
    auto image = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                               vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
    // Opening reads the header and the pixels are computed on writing out, so the bound is applied
    // before the costly part. The width is widened first so that the product cannot overflow an
    // int. 8192x8192 is exactly the bound and passes.
    if (std::int64_t{image.width()} * image.height() > ImageDecoder::kMaxPixels) {
      return tl::unexpected("image too large: " + std::to_string(image.width()) + "x" +
                            std::to_string(image.height()));
    }
    // Turning upright can swap the sides, which is why width and height are read only after this.
    image = asRgba8(image.autorot());
    std::size_t size = 0;
    // vips hands over a g_malloc block that the caller must free. `bytes` has to stay alive up to
    // here, as vips reads from it without a copy.
    std::unique_ptr<void, GFree> memory(image.write_to_memory(&size));
    const auto width = image.width();
    const auto height = image.height();
    // The loop below steps four bytes for each pixel, so the buffer must hold exactly that many.
    if (!memory || size != static_cast<std::size_t>(width) * height * 4) {
      return tl::unexpected(std::string("image could not be decoded"));
    }
    auto data = std::make_shared<ImageData>();
    data->source = std::move(source);
    data->pixelWidth = width;
    data->pixelHeight = height;
    data->naturalSize = Size{width / ratio, height / ratio};
    data->argb.resize(static_cast<std::size_t>(width) * height);
    const auto* rgba = static_cast<const std::uint8_t*>(memory.get());
    for (auto& pixel : data->argb) {
      const std::uint32_t a = rgba[3];
      // Packs 0xAARRGGBB: the bytes 200, 100, 50, 200 give 0xC89D4E27. Alpha 0 clears whatever
      // colour the pixel carried.
      pixel = a << 24 | premultiply(rgba[0], a) << 16 | premultiply(rgba[1], a) << 8 | premultiply(rgba[2], a);
      rgba += 4;
    }
    return data;
  } catch (const vips::VError& e) {
    // The message buffer is shared by every thread: take what it says, then clear it.
    std::string message = e.what();
    vips_error_clear();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    return tl::unexpected("image could not be decoded: " + message);
  }
}

}  // namespace

bool ImageDecoder::looksLikeSvg(std::span<const std::uint8_t> bytes) {
  // Looks at no more than the first 1024 bytes, so a document with longer leading whitespace is
  // not recognised.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  // An XML declaration or a comment is enough to choose the SVG path; if the document turns out
  // not to be SVG, librsvg's parse decides.
  return text.starts_with("<svg") || text.starts_with("<?xml") || text.starts_with("<!DOCTYPE svg") ||
         text.starts_with("<!--");
}

std::optional<double> ImageDecoder::ratioFromName(std::string_view source) {
  source = source.substr(0, source.find_first_of("?#"));
  if (const auto slash = source.find_last_of('/'); slash != std::string_view::npos) source.remove_prefix(slash + 1);
  if (const auto dot = source.find_last_of('.'); dot != std::string_view::npos) source = source.substr(0, dot);
  const auto at = source.find_last_of('@');
  if (at == std::string_view::npos || !source.ends_with('x')) return std::nullopt;
  // Takes what lies between the '@' and the final 'x'. The 'x' comes after the '@', so the length
  // cannot go below zero; "a@x" gives an empty number.
  const auto number = source.substr(at + 1, source.size() - at - 2);
  // Digits and dots only: from_chars alone would also accept a minus sign, an exponent, "inf" or
  // "nan".
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  double ratio = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ratio);
  // The whole text must be consumed: "1.2.3" stops after "1.2" and is refused, as is a ratio of 0.
  if (ec != std::errc() || end != number.data() + number.size() || !(ratio > 0)) return std::nullopt;
  return ratio;
}

tl::expected<std::shared_ptr<const ImageData>, std::string> ImageDecoder::decode(std::string source,
                                                                                 std::span<const std::uint8_t> bytes,
                                                                                 double devicePixelRatio) const {
  if (bytes.empty()) return tl::unexpected("empty image file: " + source);
  if (looksLikeSvg(bytes)) {
    auto size = svgNaturalSize(bytes);
    if (!size) return tl::unexpected(size.error() + " (" + source + ")");
    auto data = std::make_shared<ImageData>();
    data->source = std::move(source);
    data->naturalSize = *size;
    // Kept byte for byte, including a byte order mark; argb stays empty and the ratio plays no
    // part.
    data->svg.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return data;
  }
  const double ratio = effectiveRatio(source, devicePixelRatio);
  // A ratio from the name has already been checked, so this catches a zero, negative, infinite or
  // NaN ratio from the caller.
  if (!std::isfinite(ratio) || ratio <= 0) {
    return tl::unexpected("invalid device pixel ratio " + std::to_string(ratio) + " for " + source);
  }
  // `source` is moved away on the next line, but an error still has to name it.
  std::string name = source;
  auto result = decodeRaster(std::move(source), bytes, ratio);
  if (!result) return tl::unexpected(result.error() + " (" + name + ")");
  return result;
}

}  // namespace tk
