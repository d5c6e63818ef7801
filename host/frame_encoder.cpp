/*
 * Turns a display list into a JSON frame that carries only what the page lacks. encode() walks the
 * top-level items; each picture goes through define(), which gives it an id and writes it whole or
 * as a patch of its predecessor, children first. Afterwards markReachable() stamps what the frame
 * uses with the current generation, and entries without that stamp are dropped and listed for
 * release. Ids must be assigned before marking, and marking must finish before the release pass.
 */
#include "host/frame_encoder.hpp"

#include <cstdint>
#include <utility>
#include <variant>

#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list_json.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace host {

namespace frame_encoder_detail {

using nlohmann::json;

constexpr int kMaxPictureDepth = 64;  // deeper is a cycle

json point(tk::Offset p) { return json::array({p.dx, p.dy}); }

// An SVG travels as text, a raster as PNG, and the raster only when it has exactly width times
// height pixels: 2 by 3 needs 6. Otherwise the entry has neither, just id, source and size. The
// cast comes before the multiplication so that the product is not computed in int.
json imageJson(std::uint32_t id, const tk::ImageData& image) {
  json out = {{"id", id},
              {"source", image.source},
              {"size", json::array({image.naturalSize.width, image.naturalSize.height})}};
  if (image.isSvg()) {
    out["svg"] = image.svg;
  } else if (image.pixelWidth > 0 && image.pixelHeight > 0 &&
             image.argb.size() == static_cast<std::size_t>(image.pixelWidth) * image.pixelHeight) {
    tk::RasterImage raster;
    raster.width = image.pixelWidth;
    raster.height = image.pixelHeight;
    raster.argb = image.argb;
    out["png"] = tk::base64Encode(tk::encodePng(raster));
  }
  return out;
}

// Whether two items show the same: a picture by identity and offset (a kept
// picture keeps its id), anything else by what the page would get.
bool sameItem(const tk::DisplayItem& a, const tk::DisplayItem& b) {
  if (a.index() != b.index()) return false;
  if (const auto* p = std::get_if<tk::DrawPicture>(&a)) {
    const auto& q = std::get<tk::DrawPicture>(b);
    return p->picture == q.picture && p->offset == q.offset;
  }
  tk::ItemJsonOptions options;
  // The address stands for the image, so comparing two items neither assigns an id nor queues
  // pixels for sending.
  options.image = [](const tk::DrawImage& d, json& out) { out["image"] = reinterpret_cast<std::uintptr_t>(d.image.get()); };
  return tk::toJson(a, options) == tk::toJson(b, options);
}

}  // namespace frame_encoder_detail

using frame_encoder_detail::json;

struct FrameEncoder::Frame {
  json pictures = json::array();
  json images = json::array();
};

FrameEncoder::FrameEncoder() = default;
FrameEncoder::~FrameEncoder() = default;

void FrameEncoder::reset() { _full = true; }

// The entry shares ownership of the image, so the address used as key cannot pass to another image
// while the entry exists. Its mark starts at 0 and must be set later in the same frame, or the
// image is released again.
std::uint32_t FrameEncoder::imageId(const std::shared_ptr<const tk::ImageData>& image, Frame& frame) {
  if (auto it = _imageIds.find(image.get()); it != _imageIds.end()) return it->second;
  const std::uint32_t id = _nextId++;
  _imageIds.emplace(image.get(), id);
  _images.emplace(id, ImageEntry{image, 0});
  frame.images.push_back(frame_encoder_detail::imageJson(id, *image));
  ++_stats.imagesSent;
  return id;
}

// Returns the known id, or encodes the picture and assigns one. Children are defined while the
// items are encoded and the picture is appended at the end, so the page reads a picture after
// those it refers to.
std::uint32_t FrameEncoder::define(const std::shared_ptr<const tk::Picture>& picture, Frame& frame, int depth,
                                   std::uint32_t base) {
  if (auto it = _pictureIds.find(picture.get()); it != _pictureIds.end()) return it->second;
  // The picture this one replaces (a node recorded again): only where they differ travels.
  const tk::Picture* before = nullptr;
  // Base 0 means there is no predecessor, as ids start at 1. Replaced pictures are still in the
  // map here, because encode() releases only after all items are encoded.
  if (auto found = _pictures.find(base); base != 0 && found != _pictures.end()) before = found->second.picture.get();
  const auto& now = picture->items;
  // Tells the picture callback which item is being encoded, so it can look up the old child at the
  // same position.
  std::size_t index = 0;
  tk::ItemJsonOptions options;
  options.picture = [&](const tk::DrawPicture& d) -> json {
    json out = {{"op", "picture"}, {"offset", frame_encoder_detail::point(d.offset)}};
    // A missing picture, or one nested too deep, becomes an empty item list without a ref, which
    // ends the recursion.
    if (!d.picture || depth >= frame_encoder_detail::kMaxPictureDepth) {
      out["items"] = json::array();
      return out;
    }
    std::uint32_t childBase = 0;
    // This pairing by position is only a guess at the predecessor. A wrong pair makes a larger
    // patch, not a wrong one, since the patch is computed against whichever base it names.
    if (before != nullptr && index < before->items.size()) {
      if (const auto* old = std::get_if<tk::DrawPicture>(&before->items[index]); old != nullptr && old->picture) {
        if (auto id = _pictureIds.find(old->picture.get()); id != _pictureIds.end()) childBase = id->second;
      }
    }
    out["ref"] = define(d.picture, frame, depth + 1, childBase);
    return out;
  };
  options.image = [&](const tk::DrawImage& d, json& out) {
    if (d.image) out["image"] = imageId(d.image, frame);
  };
  auto encodeItem = [&](std::size_t i) {
    index = i;
    return tk::toJson(now[i], options);
  };

  json message;
  if (before == nullptr) {
    json items = json::array();
    for (std::size_t i = 0; i < now.size(); ++i) items.push_back(encodeItem(i));
    message["items"] = std::move(items);
  } else {
    // Splices [index in before, removed, [items]], ascending: the common ends are
    // kept; a middle of the same length goes item by item (a row with one changed
    // cell), another as one splice.
    const auto& old = before->items;
    const std::size_t n = old.size();
    const std::size_t m = now.size();
    std::size_t head = 0;
    while (head < n && head < m && frame_encoder_detail::sameItem(old[head], now[head])) ++head;
    std::size_t tail = 0;
    // Limited to what the head left over, so no item is counted at both ends. Old [A, A] and new
    // [A] give head 1 and tail 0, and the splice [1, 1, []] removes one item.
    while (tail < n - head && tail < m - head &&
           frame_encoder_detail::sameItem(old[n - 1 - tail], now[m - 1 - tail])) {
      ++tail;
    }
    json patch = json::array();
    // With five items on both sides and items 1 and 3 changed, this gives two splices, [1, 1, [x]]
    // and [3, 1, [y]]. Neighbouring changes join into one splice.
    if (n == m) {
      for (std::size_t i = head; i < n - tail;) {
        if (frame_encoder_detail::sameItem(old[i], now[i])) {
          ++i;
          continue;
        }
        std::size_t end = i;
        json items = json::array();
        while (end < n - tail && !frame_encoder_detail::sameItem(old[end], now[end])) items.push_back(encodeItem(end++));
        patch.push_back(json::array({i, end - i, std::move(items)}));
        i = end;
      }
    } else {
      json items = json::array();
      for (std::size_t i = head; i < m - tail; ++i) items.push_back(encodeItem(i));
      // Four old and five new items with head 2 and tail 2 give [2, 0, [x]], a pure insertion.
      patch.push_back(json::array({head, n - head - tail, std::move(items)}));
    }
    message["base"] = base;
    message["patch"] = std::move(patch);
  }

  // What it refers to, for the page to keep while it is shown.
  PictureEntry entry{picture, {}, {}, 0};
  // Covers all items, not just the spliced ones, since a patched picture still needs the children
  // in its kept parts. It runs after encoding because new children get their ids there.
  for (const auto& item : now) {
    if (const auto* p = std::get_if<tk::DrawPicture>(&item); p != nullptr && p->picture) {
      if (auto id = _pictureIds.find(p->picture.get()); id != _pictureIds.end()) entry.pictures.push_back(id->second);
    } else if (const auto* image = std::get_if<tk::DrawImage>(&item); image != nullptr && image->image) {
      entry.images.push_back(imageId(image->image, frame));
    }
  }
  const std::uint32_t id = _nextId++;
  message["id"] = id;
  _pictureIds.emplace(picture.get(), id);
  _pictures.emplace(id, std::move(entry));
  frame.pictures.push_back(std::move(message));
  ++_stats.picturesSent;
  return id;
}

// Walks with its own stack instead of recursion. A mark equal to the generation means already
// visited, so a shared picture is expanded once.
void FrameEncoder::markReachable(std::uint32_t root) {
  std::vector<std::uint32_t> stack{root};
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    auto it = _pictures.find(id);
    if (it == _pictures.end() || it->second.mark == _generation) continue;
    it->second.mark = _generation;
    for (std::uint32_t image : it->second.images) {
      if (auto found = _images.find(image); found != _images.end()) found->second.mark = _generation;
    }
    stack.insert(stack.end(), it->second.pictures.begin(), it->second.pictures.end());
  }
}

nlohmann::json FrameEncoder::encode(const tk::DisplayList& list) {
  const bool full = _full;
  // The tables are emptied but _nextId goes on counting, so a whole frame does not reuse earlier
  // ids.
  if (full) {
    _pictureIds.clear();
    _pictures.clear();
    _imageIds.clear();
    _images.clear();
    _lastRoots.clear();
    _full = false;
  }
  _stats.picturesSent = 0;
  _stats.imagesSent = 0;
  // Makes all earlier marks stale at once. The value is at least 1 here, so new entries with mark
  // 0 count as unused until marked.
  ++_generation;
  Frame frame;
  // Items that are not pictures keep 0, which the next frame reads as having no base at that
  // position.
  std::vector<std::uint32_t> roots(list.items.size(), 0);
  std::vector<std::uint32_t> rootImages;
  std::size_t index = 0;
  tk::ItemJsonOptions options;
  options.picture = [&](const tk::DrawPicture& d) -> json {
    json out = {{"op", "picture"}, {"offset", frame_encoder_detail::point(d.offset)}};
    if (!d.picture) {
      out["items"] = json::array();
      return out;
    }
    const std::uint32_t base = index < _lastRoots.size() ? _lastRoots[index] : 0;
    const std::uint32_t id = define(d.picture, frame, 1, base);
    roots[index] = id;
    out["ref"] = id;
    return out;
  };
  options.image = [&](const tk::DrawImage& d, json& out) {
    if (!d.image) return;
    const std::uint32_t id = imageId(d.image, frame);
    rootImages.push_back(id);
    out["image"] = id;
  };
  json items = json::array();
  for (index = 0; index < list.items.size(); ++index) items.push_back(tk::toJson(list.items[index], options));

  for (std::uint32_t id : roots) {
    if (id != 0) markReachable(id);
  }
  _lastRoots = std::move(roots);
  // Images drawn directly by the frame belong to no picture, so markReachable() does not reach
  // them.
  for (std::uint32_t id : rootImages) _images[id].mark = _generation;
  json release = json::array();
  for (auto it = _pictures.begin(); it != _pictures.end();) {
    if (it->second.mark == _generation) {
      ++it;
      continue;
    }
    release.push_back(it->first);
    // The key goes first: erasing the entry may free the picture whose address it is.
    _pictureIds.erase(it->second.picture.get());
    it = _pictures.erase(it);
  }
  json releaseImages = json::array();
  for (auto it = _images.begin(); it != _images.end();) {
    if (it->second.mark == _generation) {
      ++it;
      continue;
    }
    releaseImages.push_back(it->first);
    _imageIds.erase(it->second.image.get());
    it = _images.erase(it);
  }
  _stats.pictures = _pictures.size();
  _stats.images = _images.size();

  json out = {{"type", "frame"},
              {"full", full},
              {"size", json::array({list.size.width, list.size.height})},
              {"dpr", list.devicePixelRatio}};
  if (list.background) out["background"] = list.background->value;
  // A whole frame carries no damage, since the page starts again from nothing.
  if (!full && !list.damage.empty()) {
    json damage = json::array();
    for (const tk::Rect& r : list.damage) damage.push_back(json::array({r.left, r.top, r.width, r.height}));
    out["damage"] = std::move(damage);
  }
  if (!frame.images.empty()) out["images"] = std::move(frame.images);
  if (!frame.pictures.empty()) out["pictures"] = std::move(frame.pictures);
  if (!release.empty()) out["release"] = std::move(release);
  if (!releaseImages.empty()) out["releaseImages"] = std::move(releaseImages);
  out["items"] = std::move(items);
  return out;
}

}  // namespace host
