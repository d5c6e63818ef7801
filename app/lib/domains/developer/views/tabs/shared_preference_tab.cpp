/*
 * Lists the stored preferences as cards and lets the user add, edit, copy and delete them. The
 * tab's state works on _entries, a sorted snapshot of key and text pairs; build draws from the
 * snapshot, not from the store. Each change goes through update or remove, which write to the
 * store and then call load to take a new snapshot and rebuild. The edit dialog knows nothing of
 * the store: it hands its text to a callback that leads back to update. A change made to the store
 * elsewhere shows after the next load.
 */
#include "app/lib/domains/developer/views/tabs/shared_preference_tab.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

namespace {

using SaveValue = std::function<void(std::string key, std::string value)>;

// Keeps a whole double apart from an int in the list: 3.0 formats as "3" and becomes "3.0". Text
// that already has a point or an exponent stays as it is, and so do "inf" and "nan", which the
// letters i and n in the search set catch; "1e+20" is left alone because of its e.
std::string doubleText(double value) {
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".eEin") == std::string::npos) text += ".0";
  return text;
}

// The edit dialog of one entry; Save hands the text over and closes at once.
class PreferenceEditDialog final : public tk::StatefulWidget {
 public:
  PreferenceEditDialog(std::string key, std::string value, SaveValue onSave)
      : _key(std::move(key)), _value(std::move(value)), _onSave(std::move(onSave)) {}
  const std::string& key() const noexcept { return _key; }
  const std::string& value() const noexcept { return _value; }
  const SaveValue& onSave() const noexcept { return _onSave; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::string _key;
  std::string _value;
  SaveValue _onSave;
};

class PreferenceEditDialogState final : public tk::State<PreferenceEditDialog> {
 protected:
  // The value is copied into the controller once, before the first build, so a rebuild does not
  // overwrite what has been typed.
  void initState() override { _controller.setText(widget().value()); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    return tk::keyed(
        tk::ValueKey("developer_console_edit_dialog"),
        tk::Box(
            {.padding = tk::EdgeInsets::all(16),
             .margin = tk::EdgeInsets::all(24),
             .color = CustomTokens::layoutDeep(context),
             .borderRadius = tk::BorderRadius::circular(16)},
            tk::Column({.mainAxisSize = tk::MainAxisSize::min, .spacing = 12},
                       {
                           tk::Text("Edit Value for \"" + widget().key() + "\"",
                                    CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                             .fontSize = TitleFontSizeHelper::level4_bold})),
                           ClassicTextfield({.controller = &_controller, .minLines = 3, .maxLines = 8}),
                           tk::Row({.spacing = 8},
                                   {
                                       tk::Expanded(ClassicButton(
                                           {.type = ClassicButtonType::secondary,
                                            .text = "Cancel",
                                            .onPressed = [this] { tk::Navigator::of(this->context()).pop(); }})),
                                       tk::Expanded(ClassicButton({.text = "Save", .onPressed = [this] { save(); }})),
                                   }),
                       })));
  }

 private:
  // The callback runs before the pop, while this state and its controller are still in place to be
  // read. An empty callback is skipped, and the dialog closes either way.
  void save() {
    if (widget().onSave()) widget().onSave()(widget().key(), _controller.text());
    tk::Navigator::of(this->context()).pop();
  }

  tk::TextEditingController _controller;
};

std::shared_ptr<tk::StateBase> PreferenceEditDialog::createState() const {
  return std::make_shared<PreferenceEditDialogState>();
}

class SharedPreferenceTabState final : public tk::State<SharedPreferenceTab> {
 protected:
  // Assigned without setState, since no build has happened yet; later reads go through load.
  void initState() override { _entries = readEntries(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const tk::Color text = CustomTokens::textNormal(context);
    // The Expanded list below needs a bounded height to fill, so the tab takes 80 % of the screen:
    // 640 of 800.
    const double height = tk::MediaQuery::sizeOf(context).height * 0.8;
    return tk::Box(
        {.height = height, .padding = tk::EdgeInsets::all(16)},
        tk::Column(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .spacing = 12},
            {
                tk::Text("Shared Preferences Editor",
                         CustomTextStyles::title({.color = text, .fontSize = TitleFontSizeHelper::level4_bold})),
                tk::Expanded(tk::ListView::builder({}, static_cast<int>(_entries.size()),
                                                   [this](tk::BuildContext& itemContext, int index) {
                                                     return entryCard(itemContext, _entries[index]);
                                                   })),
                tk::Box({.height = 1, .color = CustomTokens::borderLow(context)}),
                tk::Row(
                    {.crossAxisAlignment = tk::CrossAxisAlignment::end, .spacing = 8},
                    {
                        tk::Expanded(tk::keyed(
                            tk::ValueKey("developer_console_key"),
                            ClassicTextfield(
                                {.controller = &_keyController, .hintText = "Key", .labelText = std::string("Key")}))),
                        tk::Expanded(tk::keyed(tk::ValueKey("developer_console_value"),
                                               ClassicTextfield({.controller = &_valueController,
                                                                 .hintText = "Value",
                                                                 .labelText = std::string("Value"),
                                                                 .maxLines = 3}))),
                        ClassicButton(
                            {.text = "Save", .isExpanded = false, .height = 48, .onPressed = [this] { saveInputs(); }}),
                    }),
            }));
  }

 private:
  tk::WidgetPtr entryCard(tk::BuildContext& context, const std::pair<std::string, std::string>& entry) {
    // These refer into _entries, which load replaces as a whole. The tap handlers below outlive
    // this call, so they capture copies; a captured reference would dangle after the next load.
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    const tk::Color text = CustomTokens::textNormal(context);
    // Captures by reference, which holds because it is called only while entryCard runs. The
    // widget key joins the action and the entry, as in "copy:theme", so the buttons of different
    // cards can be told apart.
    const auto iconButton = [&](const std::string& name, const std::string& icon, std::function<void()> onTap) {
      return tk::keyed(
          tk::ValueKey(name + ":" + key),
          tk::GestureDetector(
              {.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque},
              tk::Padding(tk::EdgeInsets::all(8),
                          tk::SvgPicture::asset(
                              icon, {.width = 20, .height = 20, .color = CustomTokens::iconNormal(context)}))));
    };
    return tk::keyed(
        tk::ValueKey("entry:" + key),
        tk::GestureDetector(
            {.onTap = [this, key = key, value = value] { openEditor(key, value); },
             .behavior = tk::HitTestBehavior::opaque},
            tk::Box({.padding = tk::EdgeInsets::symmetric(12, 8),
                     .margin = tk::EdgeInsets::only(0, 0, 0, 8),
                     .color = CustomTokens::layoutSurfaceWhite(context),
                     .borderRadius = tk::BorderRadius::circular(12)},
                    tk::Row({
                        tk::Expanded(tk::Column(
                            {.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 2},
                            {
                                tk::Text(key, CustomTextStyles::body(
                                                  {.color = text, .fontSize = BodyFontSizeHelper::M_bold})),
                                tk::Text(value,
                                         CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                                 .fontSize = BodyFontSizeHelper::S_medium}),
                                         {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}),
                            })),
                        iconButton("copy", CustomImages::iconCopy(), [this, value = value] { copy(value); }),
                        iconButton("delete", CustomImages::iconTrash(), [this, key = key] { remove(key); }),
                    }))));
  }

  void load() {
    // The snapshot is replaced inside setState so that the list is rebuilt with the new entries
    // and their new count.
    setState([this] { _entries = readEntries(); });
  }

  // Without a store the result is empty. A key for which valueText finds no form is left out of
  // the list.
  std::vector<std::pair<std::string, std::string>> readEntries() const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (const auto& store = widget().preferences()) {
      auto keys = store->keys();
      // Plain string comparison goes by character code, so "Zoom" comes before "alpha".
      std::sort(keys.begin(), keys.end());
      for (auto& key : keys) {
        // The text is fetched before the key is moved into the entry; the other way round, the
        // lookup would use a moved-from string.
        if (auto text = SharedPreferenceTab::valueText(*store, key))
          entries.emplace_back(std::move(key), std::move(*text));
      }
    }
    return entries;
  }

  // Shared by the input row and the edit dialog. An empty value removes the key, so an empty text
  // cannot be stored from here. Anything else is written with setString, whatever type the key had
  // before: saving "12" over an int leaves the text "12".
  void update(const std::string& key, const std::string& value) {
    if (const auto& store = widget().preferences()) {
      if (value.empty()) {
        store->remove(key);
      } else {
        store->setString(key, value);
      }
    }
    load();
  }

  void remove(const std::string& key) {
    if (const auto& store = widget().preferences()) store->remove(key);
    load();
  }

  // An empty key ends the call before anything changes, so a value already typed stays in its
  // field. Otherwise the fields are cleared last, after update has used their text.
  void saveInputs() {
    if (_keyController.text().empty()) return;
    update(_keyController.text(), _valueController.text());
    _keyController.clear();
    _valueController.clear();
  }

  void copy(const std::string& value) {
    // The clipboard write runs as a task of its own, and the banner does not wait for it.
    if (const auto& clipboard = widget().clipboard()) tk::spawn(clipboard->setData(value));
    BannerManager::show(context(), "Copied to clipboard");
  }

  void openEditor(const std::string& key, const std::string& value) {
    // The dialog holds this callback and may still be open when the tab is gone. The weak pointer
    // keeps it from prolonging the tab's life, and a save that comes too late is dropped.
    std::weak_ptr<SharedPreferenceTabState> weak = retain(this);
    SaveValue onSave = [weak](std::string savedKey, std::string savedValue) {
      if (auto self = weak.lock(); self && self->mounted()) self->update(savedKey, savedValue);
    };
    // The builder runs after this call may have returned, so it captures copies of key, value and
    // callback. The dialog's own result is ignored because the edited text comes back through
    // onSave.
    tk::showDialog<bool>(context(), {.builder = [key, value, onSave](tk::BuildContext&) -> tk::WidgetPtr {
                           return PreferenceEditDialog(key, value, onSave);
                         }})
        .ignore();
  }

  std::vector<std::pair<std::string, std::string>> _entries;
  tk::TextEditingController _keyController;
  tk::TextEditingController _valueController;
};

}  // namespace

std::optional<std::string> SharedPreferenceTab::valueText(const tk::PreferencesStore& store, std::string_view key) {
  // The getters are asked in turn, and the first that answers decides the form. The text does not
  // tell the type: an int 12 and a string "12" look alike.
  if (auto value = store.getBool(key)) return *value ? "true" : "false";
  if (auto value = store.getInt(key)) return std::to_string(*value);
  if (auto value = store.getDouble(key)) return doubleText(*value);
  if (auto value = store.getString(key)) return value;
  // The items are joined without quotes or escapes, so the list {"a, b"} and the list {"a", "b"}
  // both read "[a, b]"; an empty list gives "[]".
  if (auto value = store.getStringList(key)) return "[" + fmt::format("{}", fmt::join(*value, ", ")) + "]";
  return std::nullopt;
}

std::shared_ptr<tk::StateBase> SharedPreferenceTab::createState() const {
  return std::make_shared<SharedPreferenceTabState>();
}

}  // namespace quorvel
