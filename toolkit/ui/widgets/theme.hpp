#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace tk {

enum class ThemeMode { system, light, dark };

// The look of the app in one brightness. Apps add their own token sets as
// extensions: `theme.withExtension(CustomTokens::light())`, read back with
// `Theme::of(context).extension<CustomTokens>()`.
struct ThemeData {
  Brightness brightness = Brightness::light;
  Color primaryColor{0xFF2196F3};
  Color scaffoldBackgroundColor{0xFFFFFFFF};
  TextStyle textStyle{.fontSize = 14.0, .color = Color(0xFF000000)};
  double bottomSheetMaxWidth = kInfinity;

  static ThemeData light() { return {}; }
  static ThemeData dark() {
    ThemeData d;
    d.brightness = Brightness::dark;
    d.scaffoldBackgroundColor = Color(0xFF121212);
    d.textStyle.color = Color(0xFFFFFFFF);
    return d;
  }

  template <class T>
  const T* extension() const {
    auto it = _extensions.find(typeid(T));
    return it == _extensions.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  template <class T>
  ThemeData withExtension(T value) const {
    ThemeData out = *this;
    out._extensions[typeid(T)] = std::make_shared<const T>(std::move(value));
    return out;
  }

  friend bool operator==(const ThemeData&, const ThemeData&) = default;

 private:
  std::map<std::type_index, std::shared_ptr<const void>> _extensions;
};

class Theme final : public InheritedWidget {
 public:
  Theme(ThemeData data, WidgetPtr child) : InheritedWidget(std::move(child)), _data(std::move(data)) {}
  const ThemeData& data() const noexcept { return _data; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return !(_data == static_cast<const Theme&>(old)._data);
  }
  static const ThemeData& of(BuildContext& context);
  // The brightness a theme mode gives on a platform of `platform` brightness.
  static Brightness resolve(ThemeMode mode, Brightness platform) {
    if (mode == ThemeMode::system) return platform;
    return mode == ThemeMode::dark ? Brightness::dark : Brightness::light;
  }

 private:
  ThemeData _data;
};

}  // namespace tk
