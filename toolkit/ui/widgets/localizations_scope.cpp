/*
 * Puts a shared Localizations object into the widget tree and turns its change notifications into
 * rebuilds. The state registers a listener on the object; each notification raises a generation
 * number inside setState, and build passes that number down in an inherited widget. Readers depend
 * on that widget through `maybeOf`, which `of` and `tr` both call. The number is needed because
 * the object changes in place: its pointer stays the same, so comparing pointers alone would miss
 * a new locale.
 */
#include "toolkit/ui/widgets/localizations_scope.hpp"

#include <stdexcept>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"

namespace tk {

namespace {

// A new generation after each notification tells the readers to rebuild.
class LocalizationsData final : public InheritedWidget {
 public:
  LocalizationsData(Localizations* localizations, std::uint64_t generation, WidgetPtr child)
      : InheritedWidget(std::move(child)), _localizations(localizations), _generation(generation) {}
  Localizations* localizations() const noexcept { return _localizations; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const LocalizationsData&>(old);
    return o._localizations != _localizations || o._generation != _generation;
  }

 private:
  Localizations* _localizations;
  std::uint64_t _generation;
};

class LocalizationsScopeState final : public State<LocalizationsScope> {
 protected:
  void initState() override { listen(); }
  void didUpdateWidget(const LocalizationsScope& old) override {
    // The same object keeps its listener and generation. For a new one, the old listener must go
    // before `listen` overwrites `_listener`, the one id that can remove it.
    if (old.localizations() == widget().localizations()) return;
    old.localizations()->removeListener(_listener);
    listen();
    ++_generation;
  }
  void dispose() override { widget().localizations()->removeListener(_listener); }
  WidgetPtr build(BuildContext& /*context*/) override {
    auto& l10n = *widget().localizations();
    return LocalizationsData(&l10n, _generation, LocaleScope(l10n.locale(), widget().child()));
  }

 private:
  void listen() {
    // Works from initState on, but not in a constructor, where weak_from_this is still empty. The
    // weak pointer keeps the listener from owning the state, and the lock holds the state alive
    // while setState runs.
    std::weak_ptr<StateBase> weak = weak_from_this();
    _listener = widget().localizations()->addListener([weak, this] {
      if (auto self = weak.lock(); self && mounted()) setState([this] { ++_generation; });
    });
  }
  std::uint64_t _listener = 0;
  std::uint64_t _generation = 0;
};

}  // namespace

std::shared_ptr<StateBase> LocalizationsScope::createState() const {
  return std::make_shared<LocalizationsScopeState>();
}

Localizations* LocalizationsScope::maybeOf(BuildContext& context) {
  const auto* data = context.dependOnInheritedWidgetOfExactType<LocalizationsData>();
  return data != nullptr ? data->localizations() : nullptr;
}

Localizations& LocalizationsScope::of(BuildContext& context) {
  auto* l10n = maybeOf(context);
  if (l10n == nullptr) throw std::logic_error("LocalizationsScope::of: no localizations above this widget");
  return *l10n;
}

std::string tr(BuildContext& context, std::string_view key, const Localizations::Args& args,
               const Localizations::NamedArgs& namedArgs) {
  auto* l10n = LocalizationsScope::maybeOf(context);
  return l10n != nullptr ? l10n->tr(key, args, namedArgs) : std::string(key);
}

}  // namespace tk
