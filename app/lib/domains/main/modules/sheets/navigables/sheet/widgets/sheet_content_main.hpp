#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// A sheet's content read-only: the introduction, then numbered chapters that
// collapse and expand (all expanded at first and after every change of the
// content). Chapter i's title carries the i-th of the given keys.
class SheetContentMain final : public tk::StatefulWidget {
 public:
  SheetContentMain(ReviewSheet sheet, std::vector<tk::GlobalKey<>> chapterKeys)
      : _sheet(std::move(sheet)), _chapterKeys(std::move(chapterKeys)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  const std::vector<tk::GlobalKey<>>& chapterKeys() const noexcept { return _chapterKeys; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
  std::vector<tk::GlobalKey<>> _chapterKeys;
};

class SheetContentMainState final : public tk::State<SheetContentMain> {
 public:
  // Expands chapter `index` when it is collapsed.
  void ensureChapterExpanded(std::size_t index);
  bool isExpanded(std::size_t index) const { return !_collapsedChapterIndexes.contains(index); }

 protected:
  void initState() override;
  void didUpdateWidget(const SheetContentMain& old) override;
  tk::WidgetPtr build(tk::BuildContext& context) override;

 private:
  void prefetchContentImages();
  tk::Future<void> prefetch(std::shared_ptr<SheetContentSheetImageUrlResolver> resolver,
                            std::optional<std::string> content);
  void toggle(std::size_t index);

  std::shared_ptr<SheetContentSheetImageUrlResolver> _imageUrlResolver;
  std::set<std::size_t> _collapsedChapterIndexes;
};

// A chapter's title block: the badge and the collapse button on one row, the
// title under them.
class SheetContentChapterIntro final : public tk::StatelessWidget {
 public:
  struct Options {
    int number = 1;
    FolderColor folderColor = FolderColor::mimosa;
    std::string title;
    bool expanded = true;
    std::function<void()> onToggle;
  };
  explicit SheetContentChapterIntro(Options options) : _options(std::move(options)) {}
  const Options& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  Options _options;
};

// A chevron pointing down when expanded, turned half a turn when collapsed
// (over 200 ms); a tap runs the action.
class SheetContentChapterCollapseButton final : public tk::StatefulWidget {
 public:
  static constexpr auto kTurnDuration = std::chrono::milliseconds(200);

  SheetContentChapterCollapseButton(tk::Color color, bool expanded, std::function<void()> onTap)
      : _color(color), _expanded(expanded), _onTap(std::move(onTap)) {}
  tk::Color color() const noexcept { return _color; }
  bool expanded() const noexcept { return _expanded; }
  const std::function<void()>& onTap() const noexcept { return _onTap; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  tk::Color _color;
  bool _expanded;
  std::function<void()> _onTap;
};

}  // namespace quorvel
