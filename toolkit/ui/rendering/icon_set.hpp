#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tk {

// What `Icon`s draw: icon names ("wifi_off") to the SVG assets of a design
// system's set. A value: the app builds its set and installs a copy on the
// render pipeline, which draws an icon from the image cache like an
// `SvgPicture` of that asset.
class IconSet {
 public:
  IconSet() = default;
  IconSet(std::initializer_list<std::pair<const std::string, std::string>> icons) : _assets(icons) {}

  // Adds the name, or points it at another asset.
  IconSet& add(std::string name, std::string asset) {
    _assets.insert_or_assign(std::move(name), std::move(asset));
    return *this;
  }
  // The name's asset, or null when the set has no such icon.
  const std::string* asset(std::string_view name) const {
    const auto found = _assets.find(name);
    return found == _assets.end() ? nullptr : &found->second;
  }
  bool empty() const noexcept { return _assets.empty(); }
  std::size_t size() const noexcept { return _assets.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const noexcept { return _assets; }

  friend bool operator==(const IconSet&, const IconSet&) = default;

 private:
  std::map<std::string, std::string, std::less<>> _assets;
};

}  // namespace tk
