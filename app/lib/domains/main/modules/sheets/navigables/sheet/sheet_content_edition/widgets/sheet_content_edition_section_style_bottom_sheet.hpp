#pragma once

#include <functional>
#include <memory>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_text_type.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

class SheetContentEditionDocumentOps;

// The section style sheet: the kinds the section style target can take, its
// current kind marked (read once, when the sheet opens). A choice converts the
// block, runs `onChanged` and closes the sheet.
class SheetContentEditionSectionStyleBottomSheet final : public tk::StatefulWidget {
 public:
  // The operations are shared so that a sheet outliving its screen stays sound.
  SheetContentEditionSectionStyleBottomSheet(std::shared_ptr<SheetContentEditionDocumentOps> documentOps,
                                             std::function<void()> onChanged)
      : _documentOps(std::move(documentOps)), _onChanged(std::move(onChanged)) {}
  SheetContentEditionDocumentOps& documentOps() const noexcept { return *_documentOps; }
  const std::function<void()>& onChanged() const noexcept { return _onChanged; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::shared_ptr<SheetContentEditionDocumentOps> _documentOps;
  std::function<void()> _onChanged;
};

// Opens the sheet on the root navigator with a transparent barrier (the
// highlighted block stays visible); completes when it has closed.
tk::Future<void> showSheetContentEditionSectionStyleBottomSheet(tk::BuildContext& context,
                                                                std::shared_ptr<SheetContentEditionDocumentOps> documentOps,
                                                                std::function<void()> onChanged);

}  // namespace quorvel
