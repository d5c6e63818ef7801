#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/l10n/localizations.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

// Puts the app's `Localizations` in the tree: readers of `of` rebuild after
// each change of locale, and the subtree's LocaleScope follows the locale in force.
class LocalizationsScope final : public StatefulWidget {
 public:
  LocalizationsScope(std::shared_ptr<Localizations> localizations, WidgetPtr child)
      : _localizations(std::move(localizations)), _child(std::move(child)) {}
  const std::shared_ptr<Localizations>& localizations() const noexcept { return _localizations; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

  // The nearest scope's localizations; throws std::logic_error when there is none.
  static Localizations& of(BuildContext& context);
  static Localizations* maybeOf(BuildContext& context);

 private:
  std::shared_ptr<Localizations> _localizations;
  WidgetPtr _child;
};

// `tr` of the localizations in force; the key itself when no scope is above.
std::string tr(BuildContext& context, std::string_view key, const Localizations::Args& args = {},
               const Localizations::NamedArgs& namedArgs = {});

}  // namespace tk
