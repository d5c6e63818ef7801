/*
 * Turns one character reference, passed with its leading ampersand and closing semicolon, into the
 * UTF-8 text it stands for. MarkdownEntity::decode hands the work to decodeEntityImpl, which
 * splits on the first character of the body: a number sign leads to number parsing and appendUtf8,
 * anything else to a binary search of a sorted constant table. The two paths fail differently: a
 * bad number gives U+FFFD, while an unknown name comes back unchanged. No state is kept between
 * calls, and the result is a string of its own, so it does not depend on the lifetime of the input
 * view.
 */
#include "app/lib/domains/shared/ui/components/blocks/markdown_entity.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace quorvel {

namespace markdown_entity_detail {

// One row of the lookup table. Both views point at string literals, so they stay valid for the
// whole run of the program.
struct NamedEntity {
  // Without the ampersand and semicolon, and case counts: Eacute and eacute are separate rows. The
  // search compares names byte by byte, so capitals sort before small letters (ETH comes before
  // Eacute), and a new row must go in at that place or lookups may miss it or its neighbours.
  std::string_view name;
  // Already encoded as UTF-8, so a name found in the table never passes through appendUtf8.
  std::string_view text;
};

// HTML 4's named character references (and &apos;), sorted by name.
constexpr NamedEntity kEntities[] = {
    {"AElig", "\xC3\x86"}, {"Aacute", "\xC3\x81"}, {"Acirc", "\xC3\x82"}, {"Agrave", "\xC3\x80"},
    {"Alpha", "\xCE\x91"}, {"Aring", "\xC3\x85"}, {"Atilde", "\xC3\x83"}, {"Auml", "\xC3\x84"}, {"Beta", "\xCE\x92"},
    {"Ccedil", "\xC3\x87"}, {"Chi", "\xCE\xA7"}, {"Dagger", "\xE2\x80\xA1"}, {"Delta", "\xCE\x94"},
    {"ETH", "\xC3\x90"}, {"Eacute", "\xC3\x89"}, {"Ecirc", "\xC3\x8A"}, {"Egrave", "\xC3\x88"},
    {"Epsilon", "\xCE\x95"}, {"Eta", "\xCE\x97"}, {"Euml", "\xC3\x8B"}, {"Gamma", "\xCE\x93"},
    {"Iacute", "\xC3\x8D"}, {"Icirc", "\xC3\x8E"}, {"Igrave", "\xC3\x8C"}, {"Iota", "\xCE\x99"},
    {"Iuml", "\xC3\x8F"}, {"Kappa", "\xCE\x9A"}, {"Lambda", "\xCE\x9B"}, {"Mu", "\xCE\x9C"}, {"Ntilde", "\xC3\x91"},
    {"Nu", "\xCE\x9D"}, {"OElig", "\xC5\x92"}, {"Oacute", "\xC3\x93"}, {"Ocirc", "\xC3\x94"}, {"Ograve", "\xC3\x92"},
    {"Omega", "\xCE\xA9"}, {"Omicron", "\xCE\x9F"}, {"Oslash", "\xC3\x98"}, {"Otilde", "\xC3\x95"},
    {"Ouml", "\xC3\x96"}, {"Phi", "\xCE\xA6"}, {"Pi", "\xCE\xA0"}, {"Prime", "\xE2\x80\xB3"}, {"Psi", "\xCE\xA8"},
    {"Rho", "\xCE\xA1"}, {"Scaron", "\xC5\xA0"}, {"Sigma", "\xCE\xA3"}, {"THORN", "\xC3\x9E"}, {"Tau", "\xCE\xA4"},
    {"Theta", "\xCE\x98"}, {"Uacute", "\xC3\x9A"}, {"Ucirc", "\xC3\x9B"}, {"Ugrave", "\xC3\x99"},
    {"Upsilon", "\xCE\xA5"}, {"Uuml", "\xC3\x9C"}, {"Xi", "\xCE\x9E"}, {"Yacute", "\xC3\x9D"}, {"Yuml", "\xC5\xB8"},
    {"Zeta", "\xCE\x96"}, {"aacute", "\xC3\xA1"}, {"acirc", "\xC3\xA2"}, {"acute", "\xC2\xB4"},
    {"aelig", "\xC3\xA6"}, {"agrave", "\xC3\xA0"}, {"alefsym", "\xE2\x84\xB5"}, {"alpha", "\xCE\xB1"},
    {"amp", "\x26"}, {"and", "\xE2\x88\xA7"}, {"ang", "\xE2\x88\xA0"}, {"apos", "\x27"}, {"aring", "\xC3\xA5"},
    {"asymp", "\xE2\x89\x88"}, {"atilde", "\xC3\xA3"}, {"auml", "\xC3\xA4"}, {"bdquo", "\xE2\x80\x9E"},
    {"beta", "\xCE\xB2"}, {"brvbar", "\xC2\xA6"}, {"bull", "\xE2\x80\xA2"}, {"cap", "\xE2\x88\xA9"},
    {"ccedil", "\xC3\xA7"}, {"cedil", "\xC2\xB8"}, {"cent", "\xC2\xA2"}, {"chi", "\xCF\x87"}, {"circ", "\xCB\x86"},
    {"clubs", "\xE2\x99\xA3"}, {"cong", "\xE2\x89\x85"}, {"copy", "\xC2\xA9"}, {"crarr", "\xE2\x86\xB5"},
    {"cup", "\xE2\x88\xAA"}, {"curren", "\xC2\xA4"}, {"dArr", "\xE2\x87\x93"}, {"dagger", "\xE2\x80\xA0"},
    {"darr", "\xE2\x86\x93"}, {"deg", "\xC2\xB0"}, {"delta", "\xCE\xB4"}, {"diams", "\xE2\x99\xA6"},
    {"divide", "\xC3\xB7"}, {"eacute", "\xC3\xA9"}, {"ecirc", "\xC3\xAA"}, {"egrave", "\xC3\xA8"},
    {"empty", "\xE2\x88\x85"}, {"emsp", "\xE2\x80\x83"}, {"ensp", "\xE2\x80\x82"}, {"epsilon", "\xCE\xB5"},
    {"equiv", "\xE2\x89\xA1"}, {"eta", "\xCE\xB7"}, {"eth", "\xC3\xB0"}, {"euml", "\xC3\xAB"},
    {"euro", "\xE2\x82\xAC"}, {"exist", "\xE2\x88\x83"}, {"fnof", "\xC6\x92"}, {"forall", "\xE2\x88\x80"},
    {"frac12", "\xC2\xBD"}, {"frac14", "\xC2\xBC"}, {"frac34", "\xC2\xBE"}, {"frasl", "\xE2\x81\x84"},
    {"gamma", "\xCE\xB3"}, {"ge", "\xE2\x89\xA5"}, {"gt", "\x3E"}, {"hArr", "\xE2\x87\x94"},
    {"harr", "\xE2\x86\x94"}, {"hearts", "\xE2\x99\xA5"}, {"hellip", "\xE2\x80\xA6"}, {"iacute", "\xC3\xAD"},
    {"icirc", "\xC3\xAE"}, {"iexcl", "\xC2\xA1"}, {"igrave", "\xC3\xAC"}, {"image", "\xE2\x84\x91"},
    {"infin", "\xE2\x88\x9E"}, {"int", "\xE2\x88\xAB"}, {"iota", "\xCE\xB9"}, {"iquest", "\xC2\xBF"},
    {"isin", "\xE2\x88\x88"}, {"iuml", "\xC3\xAF"}, {"kappa", "\xCE\xBA"}, {"lArr", "\xE2\x87\x90"},
    {"lambda", "\xCE\xBB"}, {"lang", "\xE2\x8C\xA9"}, {"laquo", "\xC2\xAB"}, {"larr", "\xE2\x86\x90"},
    {"lceil", "\xE2\x8C\x88"}, {"ldquo", "\xE2\x80\x9C"}, {"le", "\xE2\x89\xA4"}, {"lfloor", "\xE2\x8C\x8A"},
    {"lowast", "\xE2\x88\x97"}, {"loz", "\xE2\x97\x8A"}, {"lrm", "\xE2\x80\x8E"}, {"lsaquo", "\xE2\x80\xB9"},
    {"lsquo", "\xE2\x80\x98"}, {"lt", "\x3C"}, {"macr", "\xC2\xAF"}, {"mdash", "\xE2\x80\x94"},
    {"micro", "\xC2\xB5"}, {"middot", "\xC2\xB7"}, {"minus", "\xE2\x88\x92"}, {"mu", "\xCE\xBC"},
    {"nabla", "\xE2\x88\x87"}, {"nbsp", "\xC2\xA0"}, {"ndash", "\xE2\x80\x93"}, {"ne", "\xE2\x89\xA0"},
    {"ni", "\xE2\x88\x8B"}, {"not", "\xC2\xAC"}, {"notin", "\xE2\x88\x89"}, {"nsub", "\xE2\x8A\x84"},
    {"ntilde", "\xC3\xB1"}, {"nu", "\xCE\xBD"}, {"oacute", "\xC3\xB3"}, {"ocirc", "\xC3\xB4"}, {"oelig", "\xC5\x93"},
    {"ograve", "\xC3\xB2"}, {"oline", "\xE2\x80\xBE"}, {"omega", "\xCF\x89"}, {"omicron", "\xCE\xBF"},
    {"oplus", "\xE2\x8A\x95"}, {"or", "\xE2\x88\xA8"}, {"ordf", "\xC2\xAA"}, {"ordm", "\xC2\xBA"},
    {"oslash", "\xC3\xB8"}, {"otilde", "\xC3\xB5"}, {"otimes", "\xE2\x8A\x97"}, {"ouml", "\xC3\xB6"},
    {"para", "\xC2\xB6"}, {"part", "\xE2\x88\x82"}, {"permil", "\xE2\x80\xB0"}, {"perp", "\xE2\x8A\xA5"},
    {"phi", "\xCF\x86"}, {"pi", "\xCF\x80"}, {"piv", "\xCF\x96"}, {"plusmn", "\xC2\xB1"}, {"pound", "\xC2\xA3"},
    {"prime", "\xE2\x80\xB2"}, {"prod", "\xE2\x88\x8F"}, {"prop", "\xE2\x88\x9D"}, {"psi", "\xCF\x88"},
    {"quot", "\x22"}, {"rArr", "\xE2\x87\x92"}, {"radic", "\xE2\x88\x9A"}, {"rang", "\xE2\x8C\xAA"},
    {"raquo", "\xC2\xBB"}, {"rarr", "\xE2\x86\x92"}, {"rceil", "\xE2\x8C\x89"}, {"rdquo", "\xE2\x80\x9D"},
    {"real", "\xE2\x84\x9C"}, {"reg", "\xC2\xAE"}, {"rfloor", "\xE2\x8C\x8B"}, {"rho", "\xCF\x81"},
    {"rlm", "\xE2\x80\x8F"}, {"rsaquo", "\xE2\x80\xBA"}, {"rsquo", "\xE2\x80\x99"}, {"sbquo", "\xE2\x80\x9A"},
    {"scaron", "\xC5\xA1"}, {"sdot", "\xE2\x8B\x85"}, {"sect", "\xC2\xA7"}, {"shy", "\xC2\xAD"},
    {"sigma", "\xCF\x83"}, {"sigmaf", "\xCF\x82"}, {"sim", "\xE2\x88\xBC"}, {"spades", "\xE2\x99\xA0"},
    {"sub", "\xE2\x8A\x82"}, {"sube", "\xE2\x8A\x86"}, {"sum", "\xE2\x88\x91"}, {"sup", "\xE2\x8A\x83"},
    {"sup1", "\xC2\xB9"}, {"sup2", "\xC2\xB2"}, {"sup3", "\xC2\xB3"}, {"supe", "\xE2\x8A\x87"},
    {"szlig", "\xC3\x9F"}, {"tau", "\xCF\x84"}, {"there4", "\xE2\x88\xB4"}, {"theta", "\xCE\xB8"},
    {"thetasym", "\xCF\x91"}, {"thinsp", "\xE2\x80\x89"}, {"thorn", "\xC3\xBE"}, {"tilde", "\xCB\x9C"},
    {"times", "\xC3\x97"}, {"trade", "\xE2\x84\xA2"}, {"uArr", "\xE2\x87\x91"}, {"uacute", "\xC3\xBA"},
    {"uarr", "\xE2\x86\x91"}, {"ucirc", "\xC3\xBB"}, {"ugrave", "\xC3\xB9"}, {"uml", "\xC2\xA8"},
    {"upsih", "\xCF\x92"}, {"upsilon", "\xCF\x85"}, {"uuml", "\xC3\xBC"}, {"weierp", "\xE2\x84\x98"},
    {"xi", "\xCE\xBE"}, {"yacute", "\xC3\xBD"}, {"yen", "\xC2\xA5"}, {"yuml", "\xC3\xBF"}, {"zeta", "\xCE\xB6"},
    {"zwj", "\xE2\x80\x8D"}, {"zwnj", "\xE2\x80\x8C"},
};

// Appends one code point to `out` as one to four UTF-8 bytes, keeping what the string already
// holds. The branches test upper limits in rising order, so each one relies on the earlier ones
// having taken the smaller values.
void appendUtf8(std::string& out, std::uint32_t cp) {
  // Zero, surrogates and values above 0x10FFFF become U+FFFD, which then takes the three-byte
  // branch. This has to come first: the branches below do no checks of their own and would encode
  // a surrogate as invalid UTF-8.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Top five bits in the lead byte, low six in the second: 233 is 0xE9, which gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Split into 4, 6 and 6 bits: 0x20AC gives 0xE2 0x82 0xAC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Split into 3, 6, 6 and 6 bits: 0x1F600 gives 0xF0 0x9F 0x98 0x80.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// "&eacute;", "&#233;" or "&#xE9;" as text; a name we do not know stays as written.
std::string decodeEntityImpl(std::string_view entity) {
  std::string out;
  // The minimum of three characters leaves at least one between the ampersand and the semicolon,
  // so body.front() below always has something to read.
  if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') return std::string(entity);
  const auto body = entity.substr(1, entity.size() - 2);
  if (body.front() == '#') {
    // The size is tested first because the body may be the number sign alone.
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    // The x must be dropped here, since from_chars takes no base prefix. With no digits at all the
    // view is empty, which from_chars reports as an error.
    const auto digits = body.substr(hex ? 2 : 1);
    std::uint32_t cp = 0;
    // A successful parse may still stop early: for "12a" in base 10 it reads 12 and leaves `end`
    // at the a, hence the second test below. On an error cp is not written.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // Out of range or too long: the replacement character, as CommonMark says.
    if (error != std::errc{} || end != digits.data() + digits.size()) cp = 0xFFFD;
    // Numbers that parse but are no valid character, such as 0 or 0xD800, are replaced in here.
    appendUtf8(out, cp);
    return out;
  }
  // Gives the first row whose name is not less than the body, which need not be a match: "foo"
  // lands on "forall".
  const auto* found = std::lower_bound(std::begin(kEntities), std::end(kEntities), body,
                                       [](const NamedEntity& e, std::string_view name) { return e.name < name; });
  // The end test must stay first, as a body sorting after "zwnj" yields the end pointer, which may
  // not be dereferenced.
  if (found != std::end(kEntities) && found->name == body) return std::string(found->text);
  return std::string(entity);
}

}  // namespace markdown_entity_detail

std::string MarkdownEntity::decode(std::string_view entity) { return markdown_entity_detail::decodeEntityImpl(entity); }

}  // namespace quorvel
