#pragma once

#include <algorithm>
#include <concepts>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace tk {

enum class ThemeMode { system, light, dark };

namespace detail {
// One extension value of any type, able to compare itself with another of its type.
class ThemeExtensionValue {
 public:
  virtual ~ThemeExtensionValue() = default;
  // `other` holds the same type (extensions are stored by type).
  virtual bool equals(const ThemeExtensionValue& other) const = 0;
};

template <class T>
class ThemeExtensionOf final : public ThemeExtensionValue {
 public:
  explicit ThemeExtensionOf(T value) : _value(std::move(value)) {}
  const T& value() const noexcept { return _value; }
  bool equals(const ThemeExtensionValue& other) const override {
    return _value == static_cast<const ThemeExtensionOf&>(other)._value;
  }

 private:
  T _value;
};
}  // namespace detail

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
    return _extensions.find<T>();
  }
  // An extension type compares itself by value: give it an `operator==`
  // (`friend bool operator==(const Tokens&, const Tokens&) = default;`).
  template <std::equality_comparable T>
  ThemeData withExtension(T value) const {
    ThemeData out = *this;
    out._extensions.set(std::move(value));
    return out;
  }

  friend bool operator==(const ThemeData&, const ThemeData&) = default;

 private:
  // One value per type, compared by value: a theme made again with equal
  // tokens is the same theme, and its readers are not rebuilt.
  class Extensions {
   public:
    template <class T>
    const T* find() const {
      auto it = _values.find(typeid(T));
      return it == _values.end() ? nullptr : &static_cast<const detail::ThemeExtensionOf<T>&>(*it->second).value();
    }
    template <class T>
    void set(T value) {
      _values[typeid(T)] = std::make_shared<const detail::ThemeExtensionOf<T>>(std::move(value));
    }
    friend bool operator==(const Extensions& a, const Extensions& b) {
      return std::equal(a._values.begin(), a._values.end(), b._values.begin(), b._values.end(),
                        [](const auto& x, const auto& y) {
                          return x.first == y.first && (x.second == y.second || x.second->equals(*y.second));
                        });
    }

   private:
    std::map<std::type_index, std::shared_ptr<const detail::ThemeExtensionValue>> _values;
  };
  Extensions _extensions;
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
