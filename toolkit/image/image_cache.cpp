/*
 * Keeps decoded images by source and ratio within a byte bound, dropping the least recently used
 * first. A request is answered from the kept images, else joins a load under way, else starts one.
 * A finished load is kept only if its ticket still stands for its key, so an eviction during the
 * load holds. Images are shared, so dropping one here leaves a caller's copy of the pointer valid.
 */
#include "toolkit/image/image_cache.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <list>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/image/image_decoder.hpp"
#include "toolkit/image/image_loader.hpp"

namespace tk {

using ImagePtr = std::shared_ptr<const ImageData>;

// images and uses hold the same keys, and bytes is the sum of the kept images' sizes; code that
// changes one has to change all three.
struct ImageCache::Impl {
  using Key = std::pair<std::string, double>;  // source, asset ratio
  struct Entry {
    ImagePtr image;
    std::list<Key>::iterator use;
  };
  struct Pending {
    Future<ImagePtr> future;
    // Tells this load from a later one for the same key. If load 1 is evicted and load 2 started,
    // the end of 1 finds ticket 2 and leaves it pending.
    std::uint64_t ticket = 0;
  };

  Impl(ImageLoader& l, std::size_t maximum) : loader(l), maximumBytes(maximum) {}

  ImagePtr touch(const Key& key) {
    const auto it = images.find(key);
    if (it == images.end()) return nullptr;
    // Moves the list node itself, so the iterator held in the entry stays valid.
    uses.splice(uses.begin(), uses, it->second.use);
    return it->second.image;
  }

  void insert(const Key& key, ImagePtr image) {
    const auto size = image->byteSize();
    // One image over the whole bound would only push everything else out.
    if (size > maximumBytes) return;
    // Without this, emplace would keep the old image while uses got a second node and bytes grew
    // by the new size.
    remove(key);
    uses.push_front(key);
    images.emplace(key, Entry{std::move(image), uses.begin()});
    bytes += size;
    trim();
  }

  void remove(const Key& key) {
    const auto it = images.find(key);
    if (it == images.end()) return;
    bytes -= it->second.image->byteSize();
    // key may refer to this very list node, as it does when trim() calls, so it must not be read
    // after this; the map entry goes by iterator.
    uses.erase(it->second.use);
    images.erase(it);
  }

  // With a bound of 100 and images of 60, 30 and 50 inserted in that order, the total of 140 falls
  // to 80 by dropping the 60.
  void trim() {
    while (bytes > maximumBytes && !uses.empty()) remove(uses.back());
  }

  // The load of `ticket` ended: it no longer stands for its key, and its image
  // is kept unless the key was evicted (or loaded anew) meanwhile.
  void settle(const Key& key, std::uint64_t ticket, ImagePtr image) {
    const auto it = pending.find(key);
    if (it == pending.end() || it->second.ticket != ticket) return;
    pending.erase(it);
    if (image) insert(key, std::move(image));
  }

  // Holds the cache weakly: waiters get their result even if the cache is gone.
  static Future<ImagePtr> loadAndDecode(std::weak_ptr<Impl> weak, Future<std::vector<std::uint8_t>> bytes, Key key,
                                        std::uint64_t ticket) {
    ImagePtr image;
    std::exception_ptr error;
    try {
      auto data = co_await bytes;
      image = co_await runOnWorker([source = key.first, ratio = key.second, data = std::move(data)] {
        auto decoded = ImageDecoder().decode(source, data, ratio);
        if (!decoded) throw std::runtime_error(decoded.error());
        return *std::move(decoded);
      });
    } catch (...) {
      error = std::current_exception();
    }
    // Runs before the error is thrown on; otherwise a failed load would stay pending and later
    // requests would keep getting its failure.
    if (auto impl = weak.lock()) impl->settle(key, ticket, image);
    if (error) std::rethrow_exception(error);
    co_return image;
  }

  // Held by reference, so the loader has to outlive the cache.
  ImageLoader& loader;
  std::size_t maximumBytes;
  std::size_t bytes = 0;
  std::map<Key, Entry> images;
  std::list<Key> uses;  // most recent first
  std::map<Key, Pending> pending;
  std::uint64_t nextTicket = 0;
};

ImageCache::ImageCache(ImageLoader& loader, std::size_t maximumBytes)
    : _impl(std::make_shared<Impl>(loader, maximumBytes)) {}

ImageCache::~ImageCache() = default;

Future<ImagePtr> ImageCache::get(const std::string& source, double devicePixelRatio) {
  // The key takes the ratio the decoder settles on, so requests that come out at the same one
  // share an image.
  const double ratio = ImageDecoder::effectiveRatio(source, devicePixelRatio);
  // Also keeps NaN out of the map's keys.
  if (!std::isfinite(ratio) || ratio <= 0) {
    return Future<ImagePtr>::error(std::invalid_argument("invalid device pixel ratio for " + source));
  }
  Impl::Key key{source, ratio};
  if (auto hit = _impl->touch(key)) return Future<ImagePtr>::value(std::move(hit));
  if (const auto it = _impl->pending.find(key); it != _impl->pending.end()) return it->second.future;
  const auto ticket = ++_impl->nextTicket;
  auto future = Impl::loadAndDecode(_impl, _impl->loader.load(source), key, ticket);
  // A load that failed at once has settled already and stands for nothing.
  if (!future.isDone()) _impl->pending.emplace(std::move(key), Impl::Pending{future, ticket});
  return future;
}

// Starts no load, but a hit counts as a use and puts off the image's eviction.
ImagePtr ImageCache::peek(const std::string& source, double devicePixelRatio) {
  return _impl->touch({source, ImageDecoder::effectiveRatio(source, devicePixelRatio)});
}

void ImageCache::evict(const std::string& source) {
  // Stored ratios are finite and positive, so this sorts ahead of the source's keys and
  // lower_bound lands on the first.
  const Impl::Key first{source, -std::numeric_limits<double>::infinity()};
  // Collected first, because remove() erases from the map this loop walks.
  std::vector<Impl::Key> keys;
  for (auto it = _impl->images.lower_bound(first); it != _impl->images.end() && it->first.first == source; ++it) {
    keys.push_back(it->first);
  }
  for (const auto& key : keys) _impl->remove(key);
  // Running loads are only forgotten: their waiters still get the image, but settle() finds no
  // ticket and does not keep it.
  auto it = _impl->pending.lower_bound(first);
  while (it != _impl->pending.end() && it->first.first == source) it = _impl->pending.erase(it);
}

void ImageCache::clear() {
  _impl->images.clear();
  _impl->uses.clear();
  _impl->pending.clear();
  _impl->bytes = 0;
}

std::size_t ImageCache::currentBytes() const { return _impl->bytes; }

std::size_t ImageCache::maximumBytes() const { return _impl->maximumBytes; }

void ImageCache::setMaximumBytes(std::size_t bytes) {
  // A lower bound takes effect at once, not at the next insert.
  _impl->maximumBytes = bytes;
  _impl->trim();
}

}  // namespace tk
