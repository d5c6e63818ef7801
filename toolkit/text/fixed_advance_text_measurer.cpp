/*
 * Lays text out with plain arithmetic instead of fonts, and answers caret, selection and hit
 * queries from the result. layout() merges the segments, splits the text into grapheme clusters
 * with one advance each, groups them into MonoLine ranges, shortens lines for the ellipsis, and
 * then emits positioned lines, runs, backgrounds and decorations. The returned MonospaceParagraph
 * keeps the clusters and the MonoLines, and its queries walk them again. Lines refer to clusters
 * by index; clusters carry byte offsets for cutting the text and UTF-16 offsets for the queries.
 */
#include "toolkit/text/fixed_advance_text_measurer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "toolkit/text/detail/styled_text.hpp"
#include "toolkit/text/detail/utf16_index.hpp"

namespace tk {

namespace {

constexpr std::string_view kMonoEllipsis = "\xE2\x80\xA6";
// Absorbs rounding in summed advances, so text laid out at exactly its own width still fits: in
// doubles 0.1 + 0.2 exceeds 0.3.
constexpr double kFitSlack = 1e-9;

struct Cluster {
  int byte = 0;
  int endByte = 0;
  int start16 = 0;
  int end16 = 0;
  std::size_t style = 0;
  double advance = 0;
  bool space = false;
  bool newline = false;
};

// For "ab cd" broken after the space, the first line has first 0, last 3, contentEnd 2 and
// visibleEnd 3. Only an ellipsis pulls visibleEnd below last, so hanging spaces keep their caret
// positions.
struct MonoLine {
  std::size_t first = 0;  // clusters [first, last) belong to the line, its break excluded
  std::size_t last = 0;
  std::size_t contentEnd = 0;  // without the spaces hanging at a soft break
  std::size_t visibleEnd = 0;  // what is drawn before an ellipsis
  bool softBreak = false;
  bool ellipsis = false;
  std::size_t style = 0;  // for an empty line and the ellipsis
  double ellipsisAdvance = 0;
  double width = 0;
};

double sumAdvances(const std::vector<Cluster>& clusters, std::size_t from, std::size_t to) {
  double total = 0;
  for (std::size_t k = from; k < to; ++k) total += clusters[k].advance;
  return total;
}

// Monospace arithmetic over clusters for carets, selections and hits.
class MonospaceParagraph final : public TextLayout {
 public:
  // monoLines[i] and lines[i] describe the same line; the queries use one index for both, so the
  // two must stay equally long.
  std::vector<Cluster> clusters;
  std::vector<MonoLine> monoLines;
  int endUtf16 = 0;  // the last offset a caret may take

  Rect caretRect(int utf16Offset) const override {
    const int offset = std::clamp(utf16Offset, 0, endUtf16);
    // An offset at a soft break equals the start of the line below, so the caret goes there and
    // not to the end of the line above.
    const std::size_t line = lineOf(offset);
    return {xAt(line, offset), lines[line].top, 0, lines[line].height};
  }

  std::vector<Rect> selectionRects(int startUtf16, int endUtf16Offset) const override {
    const int from = std::clamp(std::min(startUtf16, endUtf16Offset), 0, endUtf16);
    const int to = std::clamp(std::max(startUtf16, endUtf16Offset), 0, endUtf16);
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line's endUtf16 leaves out its newline, so an empty line or a newline selected alone
      // gives no rectangle.
      const int a = std::max(from, lines[i].startUtf16);
      const int b = std::min(to, lines[i].endUtf16);
      if (a >= b) continue;
      const double left = xAt(i, a);
      const double right = xAt(i, b);
      // Offsets hidden behind an ellipsis all share one x, so a selection within them has no width
      // and is dropped.
      if (right > left) rects.push_back({left, lines[i].top, right - left, lines[i].height});
    }
    return rects;
  }

  int offsetAt(Offset point) const override {
    std::size_t i = 0;
    while (i + 1 < lines.size() && point.dy >= lines[i].top + lines[i].height) ++i;
    const MonoLine& line = monoLines[i];
    int best = lines[i].startUtf16;
    double pen = lines[i].left;
    double bestDistance = std::abs(point.dx - pen);
    for (std::size_t k = line.first; k < line.visibleEnd; ++k) {
      pen += clusters[k].advance;
      const double distance = std::abs(point.dx - pen);
      // The strict comparison keeps the earlier boundary on a tie: with clusters 7 wide, x = 3.5
      // gives the line's start and x = 4 the end of the first cluster.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = clusters[k].end16;
      }
    }
    return std::min(best, endUtf16);
  }

 private:
  std::size_t lineOf(int offset) const {
    std::size_t line = 0;
    while (line + 1 < lines.size() && lines[line + 1].startUtf16 <= offset) ++line;
    return line;
  }

  double xAt(std::size_t line, int offset) const {
    double pen = lines[line].left;
    for (std::size_t k = monoLines[line].first; k < monoLines[line].visibleEnd; ++k) {
      // An offset inside a cluster stays at that cluster's left edge, since its end lies beyond
      // the offset.
      if (clusters[k].end16 > offset) break;
      pen += clusters[k].advance;
    }
    return pen;
  }
};

// CR LF comes out of boundaries() as one cluster, so it ends one line and not two.
bool isNewline(std::string_view cluster) {
  return cluster == "\n" || cluster == "\r\n" || cluster == "\r" || cluster == "\xE2\x80\xA9";
}

}  // namespace

struct FixedAdvanceTextMeasurer::Graphemes {
  std::unique_ptr<icu::BreakIterator> iterator;

  // Byte boundaries of the grapheme clusters of valid UTF-8 (0 and the end included).
  std::vector<int> boundaries(std::string_view text) {
    std::vector<int> out{0};
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // ASCII needs no ICU, as only CR LF joins into one cluster: "a", CR, LF, "b" gives 0, 1, 3, 4.
    if (ascii) {
      for (std::size_t i = 1; i <= text.size(); ++i) {
        if (!(text[i - 1] == '\r' && i < text.size() && text[i] == '\n')) out.push_back(static_cast<int>(i));
      }
      return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Made once and reused, so two threads cannot run boundaries() on the same measurer.
    if (!iterator) iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
      utext_close(utext);
      for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(static_cast<int>(i));
      return out;
    }
    iterator->setText(utext, status);
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next()) out.push_back(b);
    // The iterator keeps a clone of the text; it must not outlive our buffer.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    return out;
  }
};

FixedAdvanceTextMeasurer::FixedAdvanceTextMeasurer(double advance)
    : _advance(advance), _graphemes(std::make_unique<Graphemes>()) {}

FixedAdvanceTextMeasurer::~FixedAdvanceTextMeasurer() = default;

std::shared_ptr<const TextLayout> FixedAdvanceTextMeasurer::layout(const TextLayoutRequest& request) {
  const detail::StyledText text = detail::StyledText::from(request.segments);
  const detail::Utf16Index index(text.text);
  // A scale that is NaN, infinite, zero or negative counts as 1. A width that is not finite means
  // no limit, which also turns wrapping off, and a maxLines below 1 counts as 1.
  const double scale = std::isfinite(request.textScale) && request.textScale > 0 ? request.textScale : 1;
  const bool bounded = std::isfinite(request.maxWidth);
  const double maxWidth = bounded ? std::max(0.0, request.maxWidth) : 0;
  const bool wrap = request.softWrap && bounded;
  const std::size_t maxLines = request.maxLines ? static_cast<std::size_t>(std::max(1, *request.maxLines)) : SIZE_MAX;

  // Size 14 at scale 1 with an advance of 0.5 and no spacing gives 7. The character plays no part,
  // so a tab is as wide as a letter.
  const auto advanceOf = [&](std::size_t style) {
    const ResolvedTextStyle& s = text.styles[style];
    return s.fontSize * scale * _advance + s.letterSpacing * scale;
  };
  const auto lineHeightOf = [&](std::size_t style) {
    const ResolvedTextStyle& s = text.styles[style];
    return s.fontSize * scale * s.height.value_or(1.25);
  };

  auto paragraph = std::make_shared<MonospaceParagraph>();
  std::vector<Cluster>& clusters = paragraph->clusters;
  const std::vector<int> bounds = _graphemes->boundaries(text.text);
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    Cluster cluster;
    cluster.byte = bounds[b];
    cluster.endByte = bounds[b + 1];
    cluster.start16 = index.utf16At(cluster.byte);
    cluster.end16 = index.utf16At(cluster.endByte);
    // The first byte decides: a cluster that straddles two styles takes the one it starts in.
    cluster.style = text.styleAt(cluster.byte);
    const std::string_view piece = std::string_view(text.text).substr(
        static_cast<std::size_t>(cluster.byte), static_cast<std::size_t>(cluster.endByte - cluster.byte));
    cluster.newline = isNewline(piece);
    cluster.space = piece == " " || piece == "\t";
    // A newline has no width but stays in the list, where the paragraph loop looks for it.
    cluster.advance = cluster.newline ? 0 : advanceOf(cluster.style);
    clusters.push_back(cluster);
  }

  // Lines, paragraph by paragraph.
  std::vector<MonoLine> lines;
  double minIntrinsic = 0;
  double maxIntrinsic = 0;
  const auto finish = [&](std::size_t first, std::size_t last, bool softBreak) {
    MonoLine line;
    line.first = first;
    line.last = last;
    line.softBreak = softBreak;
    line.contentEnd = last;
    // Spaces are trimmed only at a soft break; those before a newline or at the end of the text
    // count in the line's width.
    if (softBreak) {
      while (line.contentEnd > first && clusters[line.contentEnd - 1].space) --line.contentEnd;
    }
    line.visibleEnd = line.last;
    // An empty line has no cluster of its own: it takes the style of the newline that ends it, or
    // the last style at the end of the text.
    line.style = last > first ? clusters[last - 1].style
                              : text.styleAt(first < clusters.size() ? clusters[first].byte
                                                                     : static_cast<int>(text.text.size()));
    line.width = sumAdvances(clusters, first, line.contentEnd);
    lines.push_back(line);
  };
  // Each turn handles the text up to one newline and ends in finish(). So empty text still gets
  // one line, which the use of out.lines.front() below relies on, and a trailing newline gives an
  // empty last line.
  std::size_t p0 = 0;
  while (true) {
    std::size_t p1 = p0;
    while (p1 < clusters.size() && !clusters[p1].newline) ++p1;
    // The whole paragraph on one line, spaces included, while minIntrinsic takes the widest word:
    // "ab cde" at 7 per cluster gives 42 and 21.
    maxIntrinsic = std::max(maxIntrinsic, sumAdvances(clusters, p0, p1));
    std::size_t first = p0;
    std::size_t i = p0;
    double pen = 0;
    bool hasContent = false;
    // Clusters [first, i) are on the current line and pen is their width, spaces included;
    // hasContent tells whether a word is among them. Spaces are added without a width check, as
    // finish() trims them at a soft break.
    while (i < p1) {
      if (clusters[i].space) {
        pen += clusters[i].advance;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < p1 && !clusters[j].space) ++j;
      const double wordWidth = sumAdvances(clusters, i, j);
      minIntrinsic = std::max(minIntrinsic, wordWidth);
      // At width 30 and 7 per cluster, "ab cd" would reach 21 + 14 = 35, so "cd" moves down and
      // the first line is 14 wide.
      if (!wrap || pen + wordWidth <= maxWidth + kFitSlack) {
        pen += wordWidth;
        i = j;
        hasContent = true;
        continue;
      }
      // Breaks before the word but leaves i alone, so the next turn tries the same word on an
      // empty line.
      if (hasContent) {
        finish(first, i, true);
        first = i;
        pen = 0;
        hasContent = false;
        continue;
      }
      // Too wide alone: as many characters as fit, at least one per line.
      std::size_t k = i;
      while (k < j && (pen + clusters[k].advance <= maxWidth + kFitSlack || k == first)) pen += clusters[k++].advance;
      // Leading spaces left no room for a single character. The retry starts with first == i,
      // where the loop above takes at least one cluster, so this cannot repeat without end.
      if (k == i) {
        finish(first, i, true);  // only spaces before it
        first = i;
        pen = 0;
        continue;
      }
      i = k;
      hasContent = true;
      // When k equals j, a one-cluster word wider than the line was taken whole; the line stays
      // open and the next word breaks after it.
      if (k < j) {
        finish(first, k, true);
        first = k;
        pen = 0;
        hasContent = false;
      }
    }
    finish(first, p1, false);
    if (p1 >= clusters.size()) break;
    // Steps over the newline, which belongs to no line.
    p0 = p1 + 1;
  }

  // Has to be decided before the resize, which removes the lines it counts.
  const bool cut = lines.size() > maxLines;
  if (cut) lines.resize(maxLines);
  bool ellipsized = false;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    MonoLine& line = lines[l];
    const bool lastCut = cut && l + 1 == lines.size();
    // With wrapping on, width alone never brings an ellipsis; only a cut by maxLines does.
    const bool tooWide = !request.softWrap && bounded && line.width > maxWidth + kFitSlack;
    if (!request.ellipsis || !(lastCut || tooWide)) continue;
    ellipsized = true;
    line.ellipsis = true;
    line.visibleEnd = line.contentEnd;
    // Chosen before the trimming below, so the ellipsis keeps the style of the line's last content
    // even if all clusters of that style are dropped.
    if (line.visibleEnd > line.first) line.style = clusters[line.visibleEnd - 1].style;
    line.ellipsisAdvance = advanceOf(line.style);
    double visibleWidth = sumAdvances(clusters, line.first, line.visibleEnd);
    // At width 30 and 7 per cluster, "abcdef" with its ellipsis goes from 49 through 42 and 35 to
    // 28, leaving "abc" before it. Every cluster may go, but the ellipsis stays even when it is
    // too wide alone.
    while (bounded && line.visibleEnd > line.first && visibleWidth + line.ellipsisAdvance > maxWidth + kFitSlack) {
      visibleWidth -= clusters[--line.visibleEnd].advance;
    }
    while (line.visibleEnd > line.first && clusters[line.visibleEnd - 1].space) --line.visibleEnd;
    // Summed again, because the spaces just dropped are still in visibleWidth.
    line.width = sumAdvances(clusters, line.first, line.visibleEnd) + line.ellipsisAdvance;
  }

  TextLayout& out = *paragraph;
  for (const MonoLine& line : lines) out.size.width = std::max(out.size.width, line.width);
  double top = 0;
  for (const MonoLine& line : lines) {
    // Hanging spaces count for the height, while clusters hidden by an ellipsis do not.
    const std::size_t measuredEnd = line.ellipsis ? line.visibleEnd : line.last;
    double height = line.ellipsis || measuredEnd == line.first ? lineHeightOf(line.style) : 0;
    for (std::size_t k = line.first; k < measuredEnd; ++k) height = std::max(height, lineHeightOf(clusters[k].style));
    double left = 0;
    switch (request.align) {
      case TextAlign::left:
      case TextAlign::start:
      case TextAlign::justify:
        break;
      case TextAlign::right:
      case TextAlign::end:
        left = out.size.width - line.width;
        break;
      case TextAlign::center:
        left = (out.size.width - line.width) / 2;
        break;
    }
    const int start16 = line.first < clusters.size() ? clusters[line.first].start16 : index.utf16Length();
    // Uses last and not visibleEnd, so offsets hidden behind an ellipsis still belong to this
    // line.
    const int end16 = line.last > line.first ? clusters[line.last - 1].end16 : start16;
    out.lines.push_back({.left = left,
                         .top = top,
                         .width = line.width,
                         .height = height,
                         .baseline = top + height * 0.8,
                         .startUtf16 = start16,
                         .endUtf16 = end16});
    out.didOverflow = out.didOverflow || (bounded && line.width > maxWidth + kFitSlack);

    // Runs: pieces of one style; spaces alone draw nothing but keep their decoration.
    const double baseline = top + height * 0.8;
    // Spaces hanging at a soft break get no run, background or decoration.
    const std::size_t drawnEnd = line.ellipsis ? line.visibleEnd : line.contentEnd;
    double pen = left;
    std::size_t k = line.first;
    const auto emit = [&](std::size_t style, std::string runText, double x, double width, bool visible) {
      const ResolvedTextStyle& s = text.styles[style];
      const double fontSize = s.fontSize * scale;
      const double lineHeight = lineHeightOf(style);
      if (visible) {
        out.runs.push_back({.text = std::move(runText),
                            .fontFamily = s.fontFamily,
                            .fontWeight = s.fontWeight,
                            .italic = s.italic,
                            .fontSize = fontSize,
                            .letterSpacing = s.letterSpacing * scale,
                            .color = s.color,
                            .origin = {x, baseline},
                            .width = width,
                            .ascent = lineHeight * 0.8,
                            .descent = lineHeight * 0.2,
                            .foreground = s.foreground,
                            .shadows = s.shadows});
      }
      if (s.background && width > 0) {
        out.backgrounds.push_back({{x, baseline - lineHeight * 0.8, width, lineHeight}, *s.background});
      }
      // Negative letter spacing can bring a width to zero or below; such a piece gets neither
      // background nor decoration.
      if (s.decoration == TextDecoration::none || width <= 0) return;
      double y = baseline;
      switch (s.decoration) {
        case TextDecoration::underline:
          y += fontSize * 0.1;
          break;
        case TextDecoration::overline:
          y -= lineHeight * 0.8;
          break;
        case TextDecoration::lineThrough:
          y -= fontSize * 0.3;
          break;
        case TextDecoration::none:
          break;
      }
      out.decorations.push_back(
          {.from = {x, y}, .to = {x + width, y}, .thickness = fontSize / 14, .color = s.decorationColor});
    };
    while (k < drawnEnd) {
      std::size_t end = k;
      bool visible = false;
      double width = 0;
      while (end < drawnEnd && clusters[end].style == clusters[k].style) {
        visible = visible || !clusters[end].space;
        width += clusters[end].advance;
        ++end;
      }
      std::string runText = text.text.substr(static_cast<std::size_t>(clusters[k].byte),
                                             static_cast<std::size_t>(clusters[end - 1].endByte - clusters[k].byte));
      const bool endsLine = end == drawnEnd;
      // In the same style the ellipsis joins the last run, so one background and one decoration
      // cover both. Otherwise it follows as a piece of its own in line.style.
      if (endsLine && line.ellipsis && line.style == clusters[k].style) {
        runText += kMonoEllipsis;
        emit(clusters[k].style, std::move(runText), pen, width + line.ellipsisAdvance, true);
        pen += width + line.ellipsisAdvance;
        k = end;
        continue;
      }
      emit(clusters[k].style, std::move(runText), pen, width, visible);
      pen += width;
      k = end;
      if (endsLine && line.ellipsis) {
        emit(line.style, std::string(kMonoEllipsis), pen, line.ellipsisAdvance, true);
        pen += line.ellipsisAdvance;
      }
    }
    // Nothing is left before the ellipsis, so the loop above did not run and has not drawn it.
    if (drawnEnd == line.first && line.ellipsis) {
      emit(line.style, std::string(kMonoEllipsis), pen, line.ellipsisAdvance, true);
    }
    top += height;
  }

  out.lineCount = static_cast<int>(out.lines.size());
  out.size.height = top;
  out.firstBaseline = out.lines.front().baseline;
  out.didOverflow = out.didOverflow || cut || ellipsized;
  out.minIntrinsicWidth = minIntrinsic;
  out.maxIntrinsicWidth = maxIntrinsic;
  // Moved only now, since the code above still reads the local lines.
  paragraph->monoLines = std::move(lines);
  // After a cut, carets stop at the end of the last kept line; otherwise they reach the end of the
  // text, even past a trailing newline.
  paragraph->endUtf16 = cut ? out.lines.back().endUtf16 : index.utf16Length();
  return paragraph;
}

}  // namespace tk
