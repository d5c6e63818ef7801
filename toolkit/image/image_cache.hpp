#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/paint/display_list.hpp"

namespace tk {

class ImageLoader;

// Decoded images by source, shared by every list that shows them. Loads through
// the loader, decodes on a worker, keeps the results up to a byte bound and
// evicts the least recently used first. An evicted image stays valid for whoever
// still holds it. Lives on the loop's thread.
class ImageCache {
 public:
  static constexpr std::size_t kDefaultMaximumBytes = std::size_t{64} * 1024 * 1024;

  // `loader` must outlive the cache.
  explicit ImageCache(ImageLoader& loader, std::size_t maximumBytes = kDefaultMaximumBytes);
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  ~ImageCache();

  // A cached image comes back as a done future. Requests for a source already
  // loading share that load; a failure reaches every one of them and is not
  // kept, so the next request tries again. `devicePixelRatio` is the asset's
  // (see ImageDecoder::decode); images are kept per source and ratio. Waiters
  // still get their image if the cache goes away meanwhile.
  Future<std::shared_ptr<const ImageData>> get(const std::string& source, double devicePixelRatio = 1);
  // The cached image, or null; a hit counts as a use.
  std::shared_ptr<const ImageData> peek(const std::string& source, double devicePixelRatio = 1);
  // Forgets the source at every ratio; a load under way still answers its
  // waiters but is not kept.
  void evict(const std::string& source);
  void clear();

  std::size_t currentBytes() const;
  std::size_t maximumBytes() const;
  // Evicts at once down to the new bound.
  void setMaximumBytes(std::size_t bytes);

 private:
  struct Impl;
  std::shared_ptr<Impl> _impl;
};

}  // namespace tk
