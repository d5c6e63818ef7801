#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace host::testing {

// What the page keeps of the frames it was sent, as the page's renderer keeps
// it: pictures and images by id. `items()` is the list the page draws with
// every picture inlined, in the form tk::toJson gives a whole list.
class PageModel {
 public:
  void apply(const nlohmann::json& frame) {
    if (frame.at("full").get<bool>()) {
      _pictures.clear();
      _images.clear();
    }
    for (const auto& image : frame.value("images", nlohmann::json::array())) {
      _images[image.at("id").get<std::uint32_t>()] = image;
    }
    for (const auto& picture : frame.value("pictures", nlohmann::json::array())) {
      const auto id = picture.at("id").get<std::uint32_t>();
      // Only what the page lacks is sent, each once.
      if (_pictures.count(id) != 0) throw std::runtime_error("picture " + std::to_string(id) + " sent twice");
      if (picture.contains("patch")) {
        // Splices of the picture it replaces, from the last, at the base's indexes.
        nlohmann::json items = _pictures.at(picture.at("base").get<std::uint32_t>());
        const auto& splices = picture.at("patch");
        for (auto it = splices.rbegin(); it != splices.rend(); ++it) {
          const auto index = (*it).at(0).get<std::size_t>();
          const auto removed = (*it).at(1).get<std::size_t>();
          if (index + removed > items.size()) throw std::runtime_error("a patch past the end of its base");
          items.erase(items.begin() + static_cast<std::ptrdiff_t>(index),
                      items.begin() + static_cast<std::ptrdiff_t>(index + removed));
          const auto& added = (*it).at(2);
          items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), added.begin(), added.end());
        }
        _pictures[id] = std::move(items);
      } else {
        _pictures[id] = picture.at("items");
      }
      check(_pictures[id]);
    }
    _items = frame.at("items");
    check(_items);
    for (const auto& id : frame.value("release", nlohmann::json::array())) {
      if (_pictures.erase(id.get<std::uint32_t>()) == 0) throw std::runtime_error("released an unknown picture");
    }
    for (const auto& id : frame.value("releaseImages", nlohmann::json::array())) {
      if (_images.erase(id.get<std::uint32_t>()) == 0) throw std::runtime_error("released an unknown image");
    }
    _size = frame.at("size");
    _dpr = frame.at("dpr");
  }

  [[nodiscard]] nlohmann::json items() const { return inlined(_items); }
  [[nodiscard]] std::size_t pictures() const { return _pictures.size(); }
  [[nodiscard]] std::size_t images() const { return _images.size(); }

 private:
  // Every reference must name a picture or image the page has.
  void check(const nlohmann::json& items) const {
    for (const auto& item : items) {
      if (item.contains("ref") && _pictures.count(item["ref"].get<std::uint32_t>()) == 0) {
        throw std::runtime_error("a reference to a picture the page lacks");
      }
      if (item.contains("image") && _images.count(item["image"].get<std::uint32_t>()) == 0) {
        throw std::runtime_error("a reference to an image the page lacks");
      }
    }
  }

  [[nodiscard]] nlohmann::json inlined(const nlohmann::json& items) const {
    nlohmann::json out = nlohmann::json::array();
    for (auto item : items) {
      if (item.contains("ref")) {
        item["items"] = inlined(_pictures.at(item["ref"].get<std::uint32_t>()));
        item.erase("ref");
      }
      item.erase("image");
      out.push_back(std::move(item));
    }
    return out;
  }

  std::map<std::uint32_t, nlohmann::json> _pictures;
  std::map<std::uint32_t, nlohmann::json> _images;
  nlohmann::json _items = nlohmann::json::array();
  nlohmann::json _size;
  nlohmann::json _dpr;
};

}  // namespace host::testing
