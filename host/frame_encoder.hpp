#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "toolkit/paint/display_list.hpp"

namespace host {

// Turns the toolkit's frames into "frame" messages for the page. The page keeps
// what it was sent: every picture (a node's recorded items) once by id, every
// image's pixels once by id; a frame then names the pictures and images it
// needs by id and carries only those the page lacks, the ids no longer used,
// and the damage to repaint. The first frame, and the first after reset(), is
// whole ("full": true): the page drops what it kept.
//
//   {"type": "frame", "full": bool, "size", "dpr", "background"?, "damage"?,
//    "images": [{"id", "source", "size", "svg": text | "png": base64}]?,
//    "pictures": [{"id", "items": [...]} | {"id", "base": id, "patch": [[index,
//                 removed, [items...]], ...]}]? (a picture after those it refers to;
//                 a patched one is the base's items with each splice applied, from
//                 the last to the first, at indexes of the base),
//    "release": [picture id, ...]?, "releaseImages": [image id, ...]?,
//    "items": [...]}
//
// Items are those of toolkit/paint/display_list_json.hpp, except that a
// "picture" item is {"op": "picture", "offset", "ref": id} and an "image" item
// adds "image": id. A picture recorded again for a node (a parent of what
// changed lists all its children again) is sent as a patch of the picture it
// replaces, found at the same place in the previous frame.
class FrameEncoder {
 public:
  FrameEncoder();
  ~FrameEncoder();
  FrameEncoder(const FrameEncoder&) = delete;
  FrameEncoder& operator=(const FrameEncoder&) = delete;

  nlohmann::json encode(const tk::DisplayList& list);
  // The next frame is sent whole (a page connected).
  void reset();

  struct Stats {
    std::size_t pictures = 0;  // kept by the page now
    std::size_t images = 0;
    std::size_t picturesSent = 0;  // in the last frame
    std::size_t imagesSent = 0;
  };
  [[nodiscard]] const Stats& stats() const noexcept { return _stats; }

 private:
  struct PictureEntry {
    std::shared_ptr<const tk::Picture> picture;
    std::vector<std::uint32_t> pictures;  // ids it refers to
    std::vector<std::uint32_t> images;
    std::uint64_t mark = 0;
  };
  struct ImageEntry {
    std::shared_ptr<const tk::ImageData> image;
    std::uint64_t mark = 0;
  };
  struct Frame;

  std::uint32_t define(const std::shared_ptr<const tk::Picture>& picture, Frame& frame, int depth,
                       std::uint32_t base);
  std::uint32_t imageId(const std::shared_ptr<const tk::ImageData>& image, Frame& frame);
  void markReachable(std::uint32_t id);

  std::unordered_map<const tk::Picture*, std::uint32_t> _pictureIds;
  std::unordered_map<std::uint32_t, PictureEntry> _pictures;
  std::unordered_map<const tk::ImageData*, std::uint32_t> _imageIds;
  std::unordered_map<std::uint32_t, ImageEntry> _images;
  std::vector<std::uint32_t> _lastRoots;  // the previous frame's pictures, by item
  std::uint32_t _nextId = 1;
  std::uint64_t _generation = 0;
  bool _full = true;
  Stats _stats;
};

}  // namespace host
