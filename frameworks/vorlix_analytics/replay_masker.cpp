/*
 * Finds the parts of a window that a replay frame has to hide and paints covers over them.
 * collectMasks walks the view tree and gathers explicit masks, candidates with a kind, and
 * unmasked areas; it chooses among the candidates after the walk, because an unmasking marker may
 * come later in the tree than the view it uncovers. Rectangles reported by a bridged UI sit in one
 * static slot, and classifyView hides the whole surface once they are stale. paintMasks works in
 * the pixels of the bitmap it gets, so its rectangles must already be in that space.
 */
#include "frameworks/vorlix_analytics/replay_masker.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/ui_image_view.hpp"
#include "platform/uikit/ui_label.hpp"
#include "platform/uikit/ui_text_field.hpp"
#include "platform/uikit/ui_text_view.hpp"

namespace vorlix::native {

namespace replay_masker_detail {

// The flag's key: its address is what counts.
const char kMaskFlagKey = 0;

struct BridgedMasks {
  std::vector<ios::CGRect> rects;
  ReplayMasker::WallTime at;
};
// One slot for the whole process: a new report replaces the former one.
std::optional<BridgedMasks>& bridgedMasks() {
  static std::optional<BridgedMasks> masks;
  return masks;
}

constexpr std::array<std::string_view, 5> kInputNames{"RCTUITextField", "RCTUITextView", "RCTTextInputComponentView",
                                                      "RCTSinglelineTextInputView", "RCTMultilineTextInputView"};
constexpr std::array<std::string_view, 3> kTextNames{"RCTTextView", "RCTParagraphComponentView", "CGDrawingView"};
constexpr std::array<std::string_view, 2> kImageNames{"RCTImageView", "RCTImageComponentView"};
constexpr std::string_view kWebViewName = "WKWebView";
constexpr std::string_view kSurfaceName = "TkSurfaceView";

template <std::size_t N>
bool inTable(const std::string& name, const std::array<std::string_view, N>& table) {
  // Matches anywhere in the class name, so names with a prefix or suffix around a table entry
  // count too.
  return std::any_of(table.begin(), table.end(), [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

bool isVisible(const ios::UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

ios::CGRect rectInWindow(const ios::UIView& view, const ios::UIWindow& window) {
  if (&view == &window) return window.bounds();
  return view.convertRect(view.bounds(), &window);
}

// The state of one walk. All rectangles are in window coordinates and already cut to the clipping
// ancestors.
struct Walk {
  ios::UIWindow& window;
  ReplayMasker::WallTime now;
  std::vector<ReplayMasker::Candidate> candidates;
  std::vector<ios::CGRect> masks;
  std::vector<ios::CGRect> unmasks;

  // Searches below a text or web view that is itself a candidate. That candidate may be dropped
  // later by a setting or an unmasked area, but the inputs inside it must stay covered, so they
  // are recorded on their own.
  void nestedInputs(const ios::UIView& view, const ios::CGRect& clip) {
    for (const auto& sub : view.subviews()) {
      if (!isVisible(*sub)) continue;
      const auto g = rectInWindow(*sub, window).intersection(clip);
      if (ReplayMasker::classifyView(*sub, now) == ReplayMasker::Kind::input) {
        if (!g.isEmpty()) candidates.push_back({g, ReplayMasker::Kind::input});
        continue;
      }
      nestedInputs(*sub, sub->clipsToBounds() ? g : clip);
    }
  }

  void walk(const ios::UIView& view, bool insideUnmask, const ios::CGRect& clip) {
    if (!isVisible(view)) return;
    const auto m = rectInWindow(view, window).intersection(clip);
    // An empty rectangle ends the branch only when the view clips; otherwise its children may
    // still draw outside it.
    if (m.isEmpty() && view.clipsToBounds()) return;
    const auto flag = ReplayMasker::replayMaskFlag(view);
    const bool isWindow = &view == &window;
    // The window is not classified, though a flag set on it is honoured.
    const auto kind = isWindow ? std::nullopt : ReplayMasker::classifyView(view, now);
    // Comes before the flags, so that unmasking a view can't uncover an input.
    if (kind == ReplayMasker::Kind::input) {
      if (!m.isEmpty()) candidates.push_back({m, *kind});
      return;
    }
    // One rectangle stands for the whole subtree, which is not visited further.
    if (flag == VorlixMaskFlag::mask) {
      if (!m.isEmpty()) masks.push_back(m);
      return;
    }
    const bool unmasked = flag == VorlixMaskFlag::unmask;
    const auto childClip = view.clipsToBounds() ? m : clip;
    // A marker view records an area that can uncover candidates elsewhere in the tree. On other
    // views the unmask flag acts through insideUnmask, on their own subtree.
    if (unmasked && dynamic_cast<const VorlixMaskMarkerView*>(&view) && !m.isEmpty()) unmasks.push_back(m);
    if (!unmasked && kind && !insideUnmask && !m.isEmpty()) {
      candidates.push_back({m, *kind});
      // Text and web views end here, with their inputs picked out; below an image the walk goes on
      // as usual.
      if (*kind == ReplayMasker::Kind::text || *kind == ReplayMasker::Kind::webView) {
        nestedInputs(view, childClip);
        return;
      }
    }
    for (const auto& sub : view.subviews()) walk(*sub, unmasked || insideUnmask, childClip);
  }
};

}  // namespace replay_masker_detail

namespace rmd = replay_masker_detail;

std::optional<VorlixMaskFlag> ReplayMasker::replayMaskFlag(const ios::UIView& view) {
  const auto* value = view.associatedValue(&rmd::kMaskFlagKey);
  if (!value) return std::nullopt;
  // The pointer form of any_cast gives null for a value of another type, which then reads as no
  // flag.
  if (const auto* flag = std::any_cast<VorlixMaskFlag>(value)) return *flag;
  return std::nullopt;
}

void ReplayMasker::setReplayMaskFlag(ios::UIView& view, VorlixMaskFlag flag) {
  view.setAssociatedValue(&rmd::kMaskFlagKey, flag);
}

// The order of the tests decides: input classes come before text and image ones, so a view that
// fits several gets the strictest kind.
std::optional<ReplayMasker::Kind> ReplayMasker::classifyView(const ios::UIView& view, WallTime now) {
  if (dynamic_cast<const ios::UITextField*>(&view)) return Kind::input;
  if (const auto* textView = dynamic_cast<const ios::UITextView*>(&view)) {
    return textView->isEditable ? Kind::input : Kind::text;
  }
  const auto name = view.className();
  if (rmd::inTable(name, rmd::kInputNames)) return Kind::input;
  if (name.find(rmd::kSurfaceName) != std::string::npos) {
    // While the report is fresh, its rectangles stand for the surface's contents. Without one
    // nobody knows what the surface shows, so all of it is treated as an input.
    if (freshBridgedMasks(now)) return std::nullopt;
    return Kind::input;
  }
  if (dynamic_cast<const ios::UILabel*>(&view)) return Kind::text;
  if (rmd::inTable(name, rmd::kTextNames)) return Kind::text;
  if (dynamic_cast<const ios::UIImageView*>(&view)) return Kind::image;
  if (rmd::inTable(name, rmd::kImageNames)) return Kind::image;
  if (name.find(rmd::kWebViewName) != std::string::npos) return Kind::webView;
  if (name.find("SwiftUI") != std::string::npos && view.layerContents()) return Kind::image;
  return std::nullopt;
}

std::vector<ios::CGRect> ReplayMasker::collectMasks(ios::UIWindow& window, bool maskAllText, bool maskAllImages,
                                                    WallTime now) {
  rmd::Walk walk{window, now, {}, {}, {}};
  walk.walk(window, false, window.bounds());
  // Explicit masks go in first and depend on neither the settings nor the unmasked areas.
  std::vector<ios::CGRect> result = walk.masks;
  for (const auto& candidate : walk.candidates) {
    bool keep = false;
    switch (candidate.kind) {
      // This continue belongs to the for loop, so an input skips the unmask test below.
      case Kind::input: result.push_back(candidate.rect); continue;
      case Kind::text: keep = maskAllText; break;
      case Kind::image: keep = maskAllImages; break;
      case Kind::webView: keep = true; break;
    }
    if (!keep) continue;
    const bool unmasked = std::any_of(walk.unmasks.begin(), walk.unmasks.end(), [&](const ios::CGRect& u) {
      // The area is grown by one on each side to absorb rounding: one from 10 to 110 still holds a
      // candidate from 9.5 to 110.5. A candidate that is only partly inside stays masked.
      return u.insetBy(-1, -1).contains(candidate.rect);
    });
    if (!unmasked) result.push_back(candidate.rect);
  }
  return result;
}

void ReplayMasker::setBridgedMasks(std::vector<ios::CGRect> masks, WallTime at) {
  rmd::bridgedMasks() = rmd::BridgedMasks{std::move(masks), at};
}

void ReplayMasker::clearBridgedMasks() { rmd::bridgedMasks().reset(); }

std::optional<std::vector<ios::CGRect>> ReplayMasker::freshBridgedMasks(WallTime now) {
  const auto& masks = rmd::bridgedMasks();
  // An age equal to the limit is still fresh. A fresh but empty list is returned as such and
  // differs from no report.
  if (!masks || now - masks->at > kBridgedMaskFreshness) return std::nullopt;
  return masks->rects;
}

// Averages a grid of 8 by 8 points, from the first to the last pixel of the rectangle; a width of
// 15 is sampled at 0, 2, 4 and so on to 14. Points outside the bitmap are skipped, and grey stands
// in when none is left.
ReplayMasker::Rgb ReplayMasker::averageColor(const ios::CGImage& bitmap, const ios::CGRect& rect) {
  const Rgb grey{0.6, 0.6, 0.6};
  if (!bitmap.isValid() || rect.isNull()) return grey;
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
  double sums[3] = {0, 0, 0};
  int samples = 0;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 8; ++k) {
      const double yf = rect.minY() + (rect.height() - 1) * i / 7.0;
      const double xf = rect.minX() + (rect.width() - 1) * k / 7.0;
      const auto y = static_cast<long long>(yf);
      const auto x = static_cast<long long>(xf);
      if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) continue;
      const auto* px = bitmap.bgrx.data() + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * 4;
      // The bytes lie in the order blue, green, red, so red is read from the third.
      sums[0] += px[2];
      sums[1] += px[1];
      sums[2] += px[0];
      ++samples;
    }
  }
  if (samples == 0) return grey;
  const double n = samples * 255.0;
  return {sums[0] / n, sums[1] / n, sums[2] / n};
}

// Moves a light colour 10% towards black and a dark one 14% towards white, so that a cover stands
// out from its surroundings: white 1.0 becomes 0.9, black 0 becomes 0.14.
ReplayMasker::Rgb ReplayMasker::coverColor(Rgb c) {
  const double luminance = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
  const double target = luminance > 0.5 ? 0.0 : 1.0;
  const double amount = luminance > 0.5 ? 0.1 : 0.14;
  auto shift = [&](double v) { return v + (target - v) * amount; };
  return {shift(c.red), shift(c.green), shift(c.blue)};
}

// Half of each side is the upper limit, or the corner arcs would overlap. A 10 by 40 rectangle at
// scale 2 gets min(5, 20, 12) = 5.
double ReplayMasker::coverRadius(const ios::CGRect& rect, double scale) {
  return std::min({rect.width() / 2, rect.height() / 2, 6 * scale});
}

void ReplayMasker::paintMasks(const std::vector<ios::CGRect>& rects, ios::CGImage& bitmap, double scale) {
  if (!bitmap.isValid()) return;
  const auto bounds = ios::CGRect::make(0, 0, bitmap.width, bitmap.height);
  // Every colour first, so that no cover changes another's.
  std::vector<std::pair<ios::CGRect, Rgb>> covers;
  for (const auto& rect : rects) {
    const auto clipped = rect.intersection(bounds);
    if (clipped.isEmpty()) continue;
    covers.emplace_back(clipped, coverColor(averageColor(bitmap, clipped)));
  }
  if (covers.empty()) return;
  // Cairo draws straight into the bitmap's memory. RGB24 takes four bytes a pixel, which matches
  // BGRX on a little-endian machine and gives the stride of width * 4.
  auto* surface = cairo_image_surface_create_for_data(bitmap.bgrx.data(), CAIRO_FORMAT_RGB24, bitmap.width,
                                                      bitmap.height, bitmap.width * 4);
  auto* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (const auto& [r, colour] : covers) {
    const double radius = coverRadius(r, scale);
    // Starts without a current point, so no line runs in from elsewhere. The four arcs go from the
    // top right corner round to the top left, and cairo joins them with the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // Pending drawing has to reach the pixels before the bitmap is read again.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

}  // namespace vorlix::native
