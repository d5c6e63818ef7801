// The sheet editor's codec under random input:
// 1. any text T: S = serializeDocument(deserializeDocument(T)) reads back to S;
// 2. a document built from the bytes comes back from its serialization.
// libFuzzer entry point; in ordinary builds a replay main runs the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/task_node.hpp"

namespace {

using quorvel::SheetContentMarkdownDocument;
using namespace tk::editor;

// A string_view need not end in a zero byte, so each text is printed with its length. The abort is
// what the fuzzer records as a finding.
[[noreturn]] void fail(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s\n--- first\n%.*s\n--- second\n%.*s\n", what, static_cast<int>(a.size()), a.data(),
               static_cast<int>(b.size()), b.data());
  std::abort();
}

// Draws values from the input bytes; zeros once they run out.
class Bytes {
 public:
  // Borrows the input, which must outlive this object.
  Bytes(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  bool empty() const { return _at >= _size; }
  // Each draw takes one byte: 200 with a bound of 9 gives 200 % 9 = 2. A bound above 256 therefore
  // yields 0 to 255 only. A bound of 0 gives 0 and uses up no byte.
  unsigned next(unsigned bound) { return bound == 0 || empty() ? 0 : _data[_at++] % bound; }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _at = 0;
};

// Words made of letters and Markdown's signs, so that spans sit on words.
// No lone "¬": the parser pairs the decoded references of two of them into an
// underline. Formulas in every written form come back as written.
std::string word(Bytes& b, bool maths) {
  // A byte picks a piece by its index modulo the size, so adding or moving entries changes which
  // documents the saved inputs build.
  static const std::vector<std::string> pieces = {
      "a", "b", "x", "Z", "9", "é", "#", "##", "1.", "1)", "*", "**", "_", "~", "`", "[a", "b]", "(a", "b)", "<", ">",
      ">>", "-", "---", "+", "=", "|", ":", ":---:", "&", "&amp;", "&#35;", "!", "$", "\\", "^", ":::quote", "```",
      "( a )", "\\(b\\)", "\\ce{H2O}", "$$"};
  std::string out;
  const unsigned n = 1 + b.next(4);
  for (unsigned i = 0; i < n; ++i) {
    const auto& piece = pieces[b.next(static_cast<unsigned>(pieces.size()))];
    // Formulas take any styled word inside them as TeX.
    if (!maths && (piece.find_first_of("$\\") != std::string::npos || piece == "( a )")) continue;
    out += piece;
  }
  // Each piece drawn may have been left out above; "w" keeps the word from being empty.
  return out.empty() ? "w" : out;
}

// A text of words; spans cover whole words of letters only.
AttributedText attributedText(Bytes& b, bool spans, bool lines) {
  std::string s;
  std::vector<AttributionSpan> list;
  const unsigned words = 1 + b.next(6);
  // Counts UTF-16 units, in which spans are measured, not the bytes of `s`: "é" adds 2 bytes but
  // moves the offset by 1. For "é" followed by a bold "ccc", the space moves the offset to 2 and
  // the span covers 2 to 5, its end excluded.
  int offset = 0;
  for (unsigned i = 0; i < words; ++i) {
    if (i > 0) {
      const bool lf = lines && b.next(5) == 0;
      s += lf ? '\n' : ' ';
      ++offset;
    }
    if (spans && b.next(3) == 0) {
      std::string letters(1 + b.next(5), static_cast<char>('a' + b.next(26)));
      static const std::vector<Attribution> styles = {Attribution::bold(), Attribution::italics(),
                                                      Attribution::underline(), Attribution::strikethrough(),
                                                      Attribution::code(), Attribution::link("https://x.org/p")};
      list.push_back({styles[b.next(static_cast<unsigned>(styles.size()))], offset,
                      offset + static_cast<int>(letters.size())});
      s += letters;
      // These letters are ASCII, so their byte count is also their UTF-16 length.
      offset += static_cast<int>(letters.size());
      continue;
    }
    // Formula pieces are allowed only in a text that was asked to have no spans.
    const auto w = word(b, !spans);
    s += w;
    offset += static_cast<int>(quorvel::StringUtil::utf16Length(w));
  }
  return AttributedText(std::move(s), std::move(list));
}

Document documentFrom(Bytes& b) {
  std::vector<NodePtr> nodes;
  int previousIndent = -1;
  // Each round draws at least the kind, so the loop ends with the input or at 40 nodes. If the
  // bytes run out inside a node, the zeros that follow complete it.
  while (!b.empty() && nodes.size() < 40) {
    const auto id = std::to_string(nodes.size());
    const unsigned kind = b.next(9);
    // Any other node ends the list. The next item then draws with bound -1 + 2 = 1 and gets indent
    // 0; after an item at indent 0 the bound is 2, which allows 0 or 1.
    if (kind != 2) previousIndent = -1;
    switch (kind) {
      case 0: {
        static const std::vector<std::string> aligns = {"", "center", "right", "justify"};
        NodeMetadata metadata;
        // No alignment is stored as no entry at all and not as an empty one, because sameNode()
        // compares the metadata as it stands.
        if (const auto& a = aligns[b.next(4)]; !a.empty()) metadata.emplace("textAlign", a);
        // 0 means no heading and 1 to 6 are the levels. Headings get a text without line breaks,
        // plain paragraphs one that may have them.
        if (const int level = static_cast<int>(b.next(7)); level > 0) {
          metadata.emplace("blockType", std::string(block_types::headingBlockType(level)));
          nodes.push_back(ParagraphNode::make(id, attributedText(b, true, false), std::move(metadata)));
        } else if (b.next(6) == 0) {
          nodes.push_back(ParagraphNode::make(id, AttributedText{}));  // a spacer has no alignment
        } else {
          nodes.push_back(ParagraphNode::make(id, attributedText(b, true, true), std::move(metadata)));
        }
        break;
      }
      case 1:
        nodes.push_back(ParagraphNode::make(id, attributedText(b, true, true),
                                            {{"blockType", std::string(block_types::blockquote)}}));
        break;
      case 2: {
        // An indent at most one deeper than the item before.
        const int indent = static_cast<int>(b.next(static_cast<unsigned>(previousIndent + 2)));
        previousIndent = indent;
        nodes.push_back(ListItemNode::make(id, b.next(2) == 0 ? ListItemType::ordered : ListItemType::unordered,
                                           attributedText(b, true, false), indent));
        break;
      }
      // Task text carries no spans, so it may hold formula pieces.
      case 3: nodes.push_back(TaskNode::make(id, attributedText(b, false, false), b.next(2) == 0)); break;
      case 4:
        nodes.push_back(ImageNode::make(id, "img/" + std::to_string(b.next(100)) + ".jpeg", "alt",
                                        {b.next(2) ? std::optional<int>(static_cast<int>(b.next(900))) : std::nullopt,
                                         b.next(2) ? std::optional<int>(static_cast<int>(b.next(900))) : std::nullopt}));
        break;
      case 5: nodes.push_back(HorizontalRuleNode::make(id)); break;
      case 6: {
        // One to three rows, all with the same number of columns, and no cell is empty.
        quorvel::SheetContentTableNode::Rows rows(1 + b.next(3));
        const unsigned columns = 1 + b.next(3);
        for (auto& row : rows) {
          for (unsigned c = 0; c < columns; ++c) row.push_back(std::string(1 + b.next(3), static_cast<char>('a' + b.next(26))));
        }
        nodes.push_back(quorvel::SheetContentTableNode::make(id, std::move(rows)));
        break;
      }
      case 7:
        // Unlike the alignment above, the author's entry is present even when it is empty, so an
        // empty author has to survive the round trip too.
        nodes.push_back(ParagraphNode::make(
            id, AttributedText(attributedText(b, false, true).text()),
            {{"blockType", std::string("quote")}, {"quoteAuthor", b.next(2) ? std::string("Author") : std::string()}}));
        break;
      default:
        nodes.push_back(ParagraphNode::make(id, AttributedText("x = " + std::to_string(b.next(100))),
                                            {{"blockType", std::string(block_types::code)}}));
        break;
    }
  }
  return Document(std::move(nodes));
}

// Equal but for their ids.
bool sameNode(const DocumentNode& a, const DocumentNode& b) {
  // Equal dynamic types are what make the static_casts of `b` below valid, so this check must come
  // first.
  if (typeid(a) != typeid(b) || a.metadata() != b.metadata()) return false;
  if (const auto* t = dynamic_cast<const TextNode*>(&a)) {
    const auto& u = static_cast<const TextNode&>(b);
    if (t->text() != u.text()) return false;
    if (const auto* l = dynamic_cast<const ListItemNode*>(&a)) {
      const auto& m = static_cast<const ListItemNode&>(b);
      return l->type() == m.type() && l->indent() == m.indent();
    }
    if (const auto* k = dynamic_cast<const TaskNode*>(&a)) return k->isComplete() == static_cast<const TaskNode&>(b).isComplete();
    return true;
  }
  if (const auto* i = dynamic_cast<const ImageNode*>(&a)) {
    const auto& j = static_cast<const ImageNode&>(b);
    return i->imageUrl() == j.imageUrl() && i->altText() == j.altText() && i->expectedSize() == j.expectedSize();
  }
  if (const auto* t = dynamic_cast<const quorvel::SheetContentTableNode*>(&a)) {
    return t->rows() == static_cast<const quorvel::SheetContentTableNode&>(b).rows();
  }
  // For a node such as the horizontal rule, type and metadata are all there is to compare.
  return true;
}

// The document written, read and written again gives the same text, and the
// same nodes up to their ids.
void checkDocument(const Document& document) {
  if (document.isEmpty()) return;  // read back as one empty paragraph
  const auto written = SheetContentMarkdownDocument::serializeDocument(document);
  const auto read = SheetContentMarkdownDocument::deserializeDocument(written);
  const auto again = SheetContentMarkdownDocument::serializeDocument(*read);
  // The texts are compared first, then the counts, then the nodes. The count check must precede
  // the loop, which runs to the size of `read` but also indexes `document`.
  if (again != written) fail("a built document does not come back", written, again);
  if (read->size() != document.size()) fail("a built document changes its node count", written, again);
  for (std::size_t i = 0; i < read->size(); ++i) {
    if (!sameNode(*document.nodeAt(i), *read->nodeAt(i))) {
      // The second text is the index of the node that differs, not a document.
      fail("a built document changes a node", written, std::to_string(i));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = quorvel::StringUtil::toValidUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  // `s` may differ from `text`, since the first pass is free to normalise. Only from `s` on must
  // reading and writing change nothing.
  const auto s = SheetContentMarkdownDocument::serializeDocument(*SheetContentMarkdownDocument::deserializeDocument(text));
  const auto s2 = SheetContentMarkdownDocument::serializeDocument(*SheetContentMarkdownDocument::deserializeDocument(s));
  if (s != s2) fail("the written text is no fixed point", s, s2);
  // The same input serves both checks: above as text, here as raw bytes that choose the nodes,
  // without the UTF-8 conversion.
  Bytes bytes(data, size);
  checkDocument(documentFrom(bytes));
  return 0;
}
