#pragma once

#include <functional>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_main.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The read tab: the content with its chapters, the attachments, the feedback
// slot, the AI notice and the web-app card (hidden for the rest of the day
// once closed for this sheet); an empty sheet written from scratch shows an
// invitation to write instead.
class SheetContent final : public tk::StatefulWidget {
 public:
  SheetContent(ReviewSheet sheet, tk::WidgetPtr feedback, std::vector<tk::GlobalKey<>> chapterKeys,
               tk::GlobalKey<SheetContentMainState> mainKey)
      : _sheet(std::move(sheet)),
        _feedback(std::move(feedback)),
        _chapterKeys(std::move(chapterKeys)),
        _mainKey(std::move(mainKey)) {}
  const ReviewSheet& sheet() const noexcept { return _sheet; }
  const tk::WidgetPtr& feedback() const noexcept { return _feedback; }
  const std::vector<tk::GlobalKey<>>& chapterKeys() const noexcept { return _chapterKeys; }
  const tk::GlobalKey<SheetContentMainState>& mainKey() const noexcept { return _mainKey; }
  // From scratch with an empty (not missing) content.
  static bool isEmptyFromScratch(const ReviewSheet& sheet);
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ReviewSheet _sheet;
  tk::WidgetPtr _feedback;
  std::vector<tk::GlobalKey<>> _chapterKeys;
  tk::GlobalKey<SheetContentMainState> _mainKey;
};

// The body of a sheet with content.
class SheetContentStandardBody final : public tk::StatelessWidget {
 public:
  struct Options {
    tk::WidgetPtr feedback;
    bool showCta = false;
    std::function<void()> onCtaClose;
    std::vector<tk::GlobalKey<>> chapterKeys;
    tk::GlobalKey<SheetContentMainState> mainKey;
  };
  SheetContentStandardBody(ReviewSheet sheet, Options options) : _sheet(std::move(sheet)), _options(std::move(options)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ReviewSheet _sheet;
  Options _options;
};

// The body of an empty sheet written from scratch: the invitation to open the
// editor, and the web-app card when shown.
class SheetContentEmptyFromScratchBody final : public tk::StatelessWidget {
 public:
  static constexpr const char* kEditorLocation = "/sheets/sheetContentEdition";

  SheetContentEmptyFromScratchBody(bool showCta, std::function<void()> onCtaClose)
      : _showCta(showCta), _onCtaClose(std::move(onCtaClose)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  bool _showCta;
  std::function<void()> _onCtaClose;
};

// The dimmed notice under an AI-written sheet.
class SheetContentAiDisclaimer final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
