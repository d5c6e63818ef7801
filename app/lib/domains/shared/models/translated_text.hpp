#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// A text the backend delivers in the interface languages (topic titles,
// feature-vote descriptions). Every slot holds a text after reading.
class TranslatedText {
 public:
  TranslatedText(std::string fr, std::string en, std::string es, std::string de, std::string nl)
      : _fr(std::move(fr)), _en(std::move(en)), _es(std::move(es)), _de(std::move(de)), _nl(std::move(nl)) {}

  // Each slot takes its own non-empty text, else the first non-empty text
  // among fr, en, es, de, nl, else the empty text. Never fails: non-texts
  // count as missing.
  static TranslatedText fromJson(const Json& json);
  // An object as fromJson, a text in every slot, anything else empty.
  static TranslatedText fromDynamic(const Json& value);

  [[nodiscard]] const std::string& fr() const { return _fr; }
  [[nodiscard]] const std::string& en() const { return _en; }
  [[nodiscard]] const std::string& es() const { return _es; }
  [[nodiscard]] const std::string& de() const { return _de; }
  [[nodiscard]] const std::string& nl() const { return _nl; }

  friend bool operator==(const TranslatedText&, const TranslatedText&) = default;

 private:
  std::string _fr;
  std::string _en;
  std::string _es;
  std::string _de;
  std::string _nl;
};

}  // namespace quorvel
