/*
 * A block node for an image, holding its URL, alternative text and expected size. It has no
 * setters and `make` hands it out as const, so a change means building another node.
 */
#pragma once

#include <memory>
#include <optional>

#include "toolkit/editor/block_node.hpp"

namespace tk::editor {

class ImageNode final : public BlockNode {
 public:
  // Either side may be unknown on its own. An absent value differs from 0, so {} and {0, 0} are
  // not equal.
  struct Size {
    std::optional<int> width;
    std::optional<int> height;
    friend bool operator==(const Size&, const Size&) = default;
  };

  ImageNode(std::string id, std::string imageUrl, std::string altText = {}, Size expectedSize = {},
            NodeMetadata metadata = {})
      : BlockNode(std::move(id), std::move(metadata)),
        _imageUrl(std::move(imageUrl)),
        _altText(std::move(altText)),
        _expectedSize(expectedSize) {}

  static std::shared_ptr<const ImageNode> make(std::string id, std::string imageUrl, std::string altText = {},
                                               Size expectedSize = {}, NodeMetadata metadata = {}) {
    return std::make_shared<const ImageNode>(std::move(id), std::move(imageUrl), std::move(altText), expectedSize,
                                             std::move(metadata));
  }

  const std::string& imageUrl() const noexcept { return _imageUrl; }
  const std::string& altText() const noexcept { return _altText; }
  const Size& expectedSize() const noexcept { return _expectedSize; }

  // Gives a new node with the same id and image data; this one keeps its old metadata, so other
  // holders of it see no change.
  NodePtr copyWithMetadata(NodeMetadata metadata) const override {
    return make(id(), _imageUrl, _altText, _expectedSize, std::move(metadata));
  }

 protected:
  bool sameContent(const DocumentNode& other) const override;

 private:
  std::string _imageUrl;
  std::string _altText;
  Size _expectedSize;
};

}  // namespace tk::editor
