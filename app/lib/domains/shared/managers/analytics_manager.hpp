#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "platform/analytics/product_analytics.hpp"
#include "platform/crash/crash_reporter.hpp"

namespace quorvel {

// The one entry for product-analytics events and non-fatal errors. An event
// goes to product analytics under the caller's name and to the SDK core
// (vorlix::VorlixCore, on the UI thread's loop) as a track call under its
// snake-case name; an error goes to crash reporting.
// Nothing here waits or throws. A process-wide instance, as the system has it;
// its services are set once at start-up (and by tests).
class AnalyticsManager {
 public:
  struct Services {
    std::shared_ptr<platform::ProductAnalytics> productAnalytics;
    std::shared_ptr<platform::CrashReporter> crashReporter;
  };

  static AnalyticsManager& instance();

  AnalyticsManager(const AnalyticsManager&) = delete;
  AnalyticsManager& operator=(const AnalyticsManager&) = delete;

  // Until a service is set, what would go to it is dropped.
  void setServices(Services services);
  [[nodiscard]] Services services() const;

  // `properties`: an object of plain values, passed unchanged to both sinks;
  // absent means none for either.
  void logEvent(std::string_view name, std::optional<Json> properties = std::nullopt);
  // A non-fatal error whose text is `message`, without stack trace. Safe from
  // any thread (rows are decoded on workers too).
  void logError(std::string_view message);

 private:
  AnalyticsManager() = default;

  // The SDK's event-name rule: capitals become "_" + lower case, every UTF-16
  // unit that is not [a-z0-9_] becomes "_", the leading run of characters that
  // are not [a-z] goes, and the result is cut to 64 characters.
  static std::string _vorlixEventName(std::string_view name);

  mutable std::mutex _mutex;
  Services _services;
};

// The typed JSON reader of the sheet-family models. A value of the wrong type
// never passes silently: each mismatch is reported once as the non-fatal error
// "json_parsing_error" and then replaced by a fallback or turned into a failed
// read (JsonReadError).
//
// | read                              | absent or null          | wrong type              |
// |-----------------------------------|-------------------------|-------------------------|
// | cast<std::string>                 | report, ""              | report, ""              |
// | cast<int64_t / bool / Json>       | report, throws          | report, throws          |
// | cast<T>(json, key, d)             | report, d               | report, d               |
// | cast<std::optional<T>>            | nullopt, no report      | report, nullopt         |
// | castList<T>                       | report, throws          | report, throws; a bad   |
// |                                   |                         | element is skipped      |
//
// T is std::string, std::int64_t, bool, Json (a JSON object) or an optional
// of one of them. `cast` also writes one console line per report.
class Caster {
 public:
  Caster() = delete;

  template <class T>
  static T cast(const Json& json, std::string_view key) {
    return castImpl<T>(json, key, nullptr);
  }

  template <class T>
  static T cast(const Json& json, std::string_view key, T defaultValue) {
    return castImpl<T>(json, key, &defaultValue);
  }

  // `mapper` turns one element into a T and throws to reject it; a rejected
  // element is left out with a console line and no report.
  template <class T, class Mapper>
  static std::vector<T> castList(const Json& value, Mapper&& mapper) {
    if (!value.is_array()) {
      reportListFailure();
      throw JsonReadError(
          fmt::format("Error casting list to type List<{}>: found {}", typeName<T>(), PlainJson::typeNameOf(value)));
    }
    std::vector<T> result;
    result.reserve(value.size());
    for (const Json& element : value) {
      try {
        result.push_back(mapper(element));
      } catch (const std::exception& error) {
        reportElementFailure(error.what());
      }
    }
    return result;
  }

  // The names used in failure texts ("String", "int?", "ReviewSheetQuiz").
  template <class T>
  static std::string typeName() {
    if constexpr (IsOptional<T>::value) {
      return typeName<typename T::value_type>() + "?";
    } else if constexpr (std::is_same_v<T, std::string>) {
      return "String";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      return "int";
    } else if constexpr (std::is_same_v<T, bool>) {
      return "bool";
    } else if constexpr (std::is_same_v<T, Json>) {
      return "Map<String, dynamic>";
    } else if constexpr (requires { T::kTypeName; }) {
      return std::string(T::kTypeName);
    } else {
      return "dynamic";
    }
  }

 private:
  template <class T>
  struct IsOptional : std::false_type {};
  template <class T>
  struct IsOptional<std::optional<T>> : std::true_type {};

  template <class T>
  static bool matches(const Json& value) {
    if constexpr (std::is_same_v<T, std::string>) {
      return value.is_string();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      return PlainJson::isWholeNumber(value);
    } else if constexpr (std::is_same_v<T, bool>) {
      return value.is_boolean();
    } else {
      static_assert(std::is_same_v<T, Json>, "Caster reads String, int, bool and objects");
      return value.is_object();
    }
  }

  template <class T>
  static T extract(const Json& value) {
    if constexpr (std::is_same_v<T, std::string>) {
      return value.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      return PlainJson::asWholeNumber(value);
    } else if constexpr (std::is_same_v<T, bool>) {
      return value.get<bool>();
    } else {
      return value;
    }
  }

  template <class T>
  static T castImpl(const Json& json, std::string_view key, const T* defaultValue) {
    constexpr bool optional = IsOptional<T>::value;
    using Value = std::conditional_t<optional, typename OptionalValue<T>::type, T>;
    std::string failure;
    if (!json.is_object()) {
      failure = fmt::format("Error casting '{}' to type {}: found {} instead of Map<String, dynamic>", key,
                            typeName<T>(), PlainJson::typeNameOf(json));
    } else {
      auto it = json.find(key);
      const bool isNull = it == json.end() || it->is_null();
      if (isNull && optional) return T{};
      if (!isNull && matches<Value>(*it)) return extract<Value>(*it);
      failure = fmt::format("Error casting '{}' to type {}: found {}", key, typeName<T>(),
                            isNull ? std::string_view("null") : PlainJson::typeNameOf(*it));
    }
    reportCastFailure(key, failure);
    if constexpr (optional) {
      if (defaultValue != nullptr && defaultValue->has_value()) return *defaultValue;
      return T{};
    } else {
      if (defaultValue != nullptr) return *defaultValue;
      if constexpr (std::is_same_v<T, std::string>) return std::string{};
      throw JsonReadError(failure);
    }
  }

  template <class T>
  struct OptionalValue {
    using type = T;
  };
  template <class T>
  struct OptionalValue<std::optional<T>> {
    using type = T;
  };

  static void reportCastFailure(std::string_view key, std::string_view failure);
  static void reportListFailure();
  static void reportElementFailure(std::string_view failure);
};

}  // namespace quorvel
