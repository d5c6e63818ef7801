// Text fields and option lists, in every state they show.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector_controller.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/quiz_options_selector.hpp"
#include "app/lib/domains/shared/ui/components/textfields/base_text_field.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/field_container.hpp"
#include "app/lib/domains/shared/ui/components/textfields/password_textfield.hpp"
#include "app/lib/domains/shared/ui/components/textfields/search_textfield.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel::gallery {

namespace {

// A classic field over a text controller of its own, as a screen would hold it.
class ClassicFieldDemo final : public tk::StatefulWidget {
 public:
  // Both arguments are taken by value and moved in, so the demo owns its copies. A controller set
  // in the options has no effect, because the state replaces it on each build.
  ClassicFieldDemo(std::string text, ClassicTextfieldOptions options)
      : _text(std::move(text)), _options(std::move(options)) {}
  // Defined after ClassicFieldDemoState, because std::make_shared needs the complete state class.
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  // Lets the state read _text and _options through widget() while they stay private to everyone
  // else.
  friend class ClassicFieldDemoState;
  std::string _text;
  // Serves as a template: the state copies it on each build and never changes it.
  ClassicTextfieldOptions _options;
};

// Holds what has to last between builds, here the controller, while the widget carries only the
// starting text and the options.
class ClassicFieldDemoState final : public tk::State<ClassicFieldDemo> {
 protected:
  // The text goes in here and not in build, so a rebuild does not itself write over what has been
  // typed since.
  void initState() override { _controller.setText(widget()._text); }
  tk::WidgetPtr build(tk::BuildContext&) override {
    // A copy, because the controller has to be filled in and the result moved away, while the
    // widget's own options must stay whole for the next build.
    auto options = widget()._options;
    // The field gets a plain pointer to a member of this state, so the state has to stay alive for
    // as long as the field uses the controller.
    options.controller = &_controller;
    return ClassicTextfield(std::move(options));
  }

 private:
  // A member of the state, so each build hands the field the same controller, and two demos never
  // share one.
  tk::TextEditingController _controller;
};

// Each call makes a new state and with it a new controller, so the same entry shown twice gives
// two independent fields.
std::shared_ptr<tk::StateBase> ClassicFieldDemo::createState() const { return std::make_shared<ClassicFieldDemoState>(); }

// A quiz answer list with the controller its question screen would keep.
class QuizDemo final : public tk::StatefulWidget {
 public:
  // The options say how the question looks, including an answer already given through
  // answeredValue; the controller is added by the state.
  explicit QuizDemo(QuizOptionsSelectorOptions options) : _options(std::move(options)) {}
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  friend class QuizDemoState;
  // Read by QuizDemoState through the friend declaration, and copied before anything in it is
  // changed.
  QuizOptionsSelectorOptions _options;
};

// Follows the same pattern as ClassicFieldDemoState but needs no initState: the controller starts
// as constructed, and an answered question is described by the options alone.
class QuizDemoState final : public tk::State<QuizDemo> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    // Copied so that the pointer can be set and the copy moved into the selector without touching
    // the widget.
    auto options = widget()._options;
    // Overrides any controller the entry may have set, and points into this state, which must
    // therefore outlive its use by the selector.
    options.controller = &_controller;
    return QuizOptionsSelector(std::move(options));
  }

 private:
  // Kept here and not in build, where a new one would be made each time and anything held in it
  // would be lost.
  OptionsSelectorController _controller;
};

std::shared_ptr<tk::StateBase> QuizDemo::createState() const { return std::make_shared<QuizDemoState>(); }

// A form field whose focus node takes the focus once the field has joined its
// scope (after the first frame), to show the focused border.
class FocusedFieldDemo final : public tk::StatefulWidget {
 public:
  // Takes a function and not finished options, because the colours come from tokens that need a
  // BuildContext, and there is none yet when the entry is created.
  explicit FocusedFieldDemo(std::function<BaseTextFieldOptions(tk::BuildContext&)> options)
      : _options(std::move(options)) {}
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  friend class FocusedFieldDemoState;
  std::function<BaseTextFieldOptions(tk::BuildContext&)> _options;
};

// The focus request is made from build, since that is where the context and its binding are at
// hand; _asked limits it to one request for the life of the state.
class FocusedFieldDemoState final : public tk::State<FocusedFieldDemo> {
 protected:
  // The node belongs to this state, so it is released along with it. A callback that is still
  // waiting checks mounted() before it uses the node.
  void dispose() override { _focus.dispose(); }
  tk::WidgetPtr build(tk::BuildContext& context) override {
    // Only the first build asks for the focus. Without this check each rebuild would queue another
    // request and pull the focus back after the user had moved it elsewhere.
    if (!_asked) {
      _asked = true;
      // The callback runs after build has returned, so it reaches the state through the captured
      // result of retain(this) and not through a bare this.
      context.binding().addPostFrameCallback([self = retain(this)](tk::Duration) {
        // The demo may have left the tree before the frame ended; in that case nothing is
        // requested.
        if (self->mounted()) self->_focus.requestFocus();
      });
    }
    // Called again on each build with the current context, so the colours are looked up anew when
    // the theme changes.
    auto options = widget()._options(context);
    // Set after the options function has run, so this node wins over one the function might have
    // chosen. The callback above focuses this very node, so the two must stay the same.
    options.focusNode = &_focus;
    return BaseTextField(std::move(options));
  }

 private:
  // Lives in the state so that the node handed to the field stays the same from one build to the
  // next.
  tk::FocusNode _focus{"FocusedFieldDemo"};
  // Goes from false to true in the first build and is never reset.
  bool _asked = false;
};

std::shared_ptr<tk::StateBase> FocusedFieldDemo::createState() const {
  return std::make_shared<FocusedFieldDemoState>();
}

// Colours from the tokens of the theme the entry is shown in.
tk::WidgetPtr themed(std::function<tk::WidgetPtr(tk::BuildContext&)> build) { return tk::Builder(std::move(build)); }

// The common starting point of the BaseTextField entries. It is returned by value, so an entry can
// add an initial value or an error to its own copy without affecting the others.
BaseTextFieldOptions baseField(tk::BuildContext& c) {
  return {.labelText = "E-mail",
          .hintText = "name@example.com",
          .keyboardType = tk::TextInputType::emailAddress,
          .labelColor = CustomTokens::textModerate(c),
          .textColor = CustomTokens::textNormal(c),
          .hintColor = CustomTokens::textLow(c)};
}

// The same idea for the password entries. Designated initializers must follow the member order of
// the struct, which is why textColor stands before labelColor here but after it in baseField.
PasswordTextfieldOptions passwordField(tk::BuildContext& c) {
  return {.labelText = "Password",
          .hintText = "8 characters or more",
          .textColor = CustomTokens::textNormal(c),
          .labelColor = CustomTokens::textModerate(c),
          .hintColor = CustomTokens::textLow(c),
          .iconColor = CustomTokens::iconNormal(c)};
}

// The value strings are the keys that the entries below use in initialSelection, so renaming one
// here means changing it there as well.
std::vector<Option> studyLevels() {
  return {
      {.value = "middle", .label = "Middle school", .emoji = "\U0001F392"},
      {.value = "high", .label = "High school", .emoji = "\U0001F4DA"},
      {.value = "university", .label = "University", .emoji = "\U0001F393"},
  };
}

// Music is the only disabled option, which lets one list show enabled and disabled rows side by
// side. These options carry an icon path where studyLevels has emoji.
std::vector<Option> subjects() {
  return {
      {.value = "maths", .label = "Mathematics", .iconPath = CustomImages::iconBook()},
      {.value = "history", .label = "History", .iconPath = CustomImages::iconHistorical()},
      {.value = "music", .label = "Music", .isEnabled = false, .iconPath = CustomImages::iconMicro()},
  };
}

// Sets only the options and the theme colours. Selection, checkboxes, spacing and the rest keep
// their defaults until an entry changes the returned copy.
OptionsSelectorOptions selector(tk::BuildContext& c, std::vector<Option> options) {
  return {.options = std::move(options),
          .borderColor = CustomTokens::borderLow(c),
          .selectedBorderColor = CustomTokens::textNormal(c),
          .backgroundColor = CustomTokens::layoutSurfaceWhite(c),
          .selectedBackgroundColor = CustomTokens::layoutSurfaceMedium(c)};
}

// Exactly one option is marked correct. The answered entries name an option by its value, so
// "Paris" gives the right answer and "Lyon" a wrong one.
std::vector<Option> capitals() {
  return {
      {.value = "Lyon", .label = "Lyon"},
      {.value = "Paris", .label = "Paris", .isCorrect = true},
      {.value = "Marseille", .label = "Marseille"},
  };
}

// The closure keeps its own text and options and copies them into a new ClassicFieldDemo at each
// call, so an entry can be built any number of times from the same starting state.
GalleryEntry textField(std::string name, std::string text, ClassicTextfieldOptions options) {
  return {std::move(name), [text = std::move(text), options = std::move(options)] {
            return tk::WidgetPtr(ClassicFieldDemo(text, options));
          }};
}

// Takes a function of the context, since selector() reads theme tokens and can only run while the
// tree is being built.
GalleryEntry list(std::string name, std::function<OptionsSelectorOptions(tk::BuildContext&)> options) {
  return {std::move(name), [options = std::move(options)] {
            // The inner lambda holds its own copy of the function, so the builder does not depend
            // on the entry's closure staying alive.
            return themed([options](tk::BuildContext& c) { return tk::WidgetPtr(OptionsSelector(options(c))); });
          }};
}

// Takes ready-made options and needs no themed() wrapper, because no quiz entry reads a token to
// fill them.
GalleryEntry quiz(std::string name, QuizOptionsSelectorOptions options) {
  return {std::move(name), [options = std::move(options)] { return tk::WidgetPtr(QuizDemo(options)); }};
}

}  // namespace

// Calling this creates no widgets: each entry pairs a "Component/state" name with a closure that
// builds its widget on request. The helpers above cover the repeated shapes, and the remaining
// entries spell out their closure.
GalleryEntries componentEntries() {
  GalleryEntries entries{
      textField("ClassicTextfield/empty", "", {.hintText = "Folder name"}),
      textField("ClassicTextfield/filled", "Biology", {.hintText = "Folder name", .labelText = "Name"}),
      textField("ClassicTextfield/multiline",
                "What I want to revise first: the cell, its membrane and how proteins are made.",
                {.hintText = "Your feedback", .labelText = "Feedback", .minLines = 6, .maxLines = 1}),
      textField("ClassicTextfield/readOnly", "lea@example.com", {.labelText = "E-mail", .readOnly = true}),
      textField("ClassicTextfield/obscured", "secret", {.labelText = "Code", .obscureText = true}),
      textField("ClassicTextfield/obscuredReadOnly", "secret",
                {.labelText = "Code", .obscureText = true, .readOnly = true}),
      textField("ClassicTextfield/fillColor", "", {.hintText = "Sheet title", .fillColor = tk::Color(0xFFFFE796)}),

      {"BaseTextField/empty", [] { return themed([](tk::BuildContext& c) { return tk::WidgetPtr(BaseTextField(baseField(c))); }); }},
      {"BaseTextField/filled",
       [] {
         // The options are made inside the builder, because baseField needs the context for its
         // colours.
         return themed([](tk::BuildContext& c) {
           auto o = baseField(c);
           o.initialValue = "lea@example.com";
           return tk::WidgetPtr(BaseTextField(std::move(o)));
         });
       }},
      {"BaseTextField/focused",
       [] {
         // No themed() here: FocusedFieldDemoState calls this function with its own build context
         // and adds the focus node to what it returns.
         return tk::WidgetPtr(FocusedFieldDemo([](tk::BuildContext& c) {
           auto o = baseField(c);
           // An address broken off after the @, as it would stand while someone is still typing.
           o.initialValue = "lea@";
           return o;
         }));
       }},
      {"BaseTextField/error",
       [] {
         return themed([](tk::BuildContext& c) {
           auto o = baseField(c);
           o.initialValue = "lea@example";
           // The error flag and its message are separate settings; the next entry sets the flag
           // without a message.
           o.hasError = true;
           o.errorText = "This e-mail address is not valid";
           o.errorSpacing = 8;
           return tk::WidgetPtr(BaseTextField(std::move(o)));
         });
       }},
      {"BaseTextField/errorWithoutText",
       [] {
         return themed([](tk::BuildContext& c) {
           auto o = baseField(c);
           // Only the flag is set and errorText is left out, while errorSpacing stays at 8 as in
           // the entry above, so the two can be compared directly.
           o.hasError = true;
           o.errorSpacing = 8;
           return tk::WidgetPtr(BaseTextField(std::move(o)));
         });
       }},

      {"PasswordTextfield/hidden",
       [] { return themed([](tk::BuildContext& c) { return tk::WidgetPtr(PasswordTextfield(passwordField(c))); }); }},
      {"PasswordTextfield/error",
       [] {
         return themed([](tk::BuildContext& c) {
           // Starts from passwordField and adds only the error, so the label, hint and colours
           // match the hidden entry.
           auto o = passwordField(c);
           o.hasError = true;
           o.errorText = "At least 8 characters";
           return tk::WidgetPtr(PasswordTextfield(std::move(o)));
         });
       }},

      {"SearchTextfield/empty", [] { return tk::WidgetPtr(SearchTextfield({.hintText = "Search a sheet"})); }},

      {"FieldContainer/plain",
       [] {
         return themed([](tk::BuildContext& c) {
           // The container is given the label and the bare text field is its child, so the hint
           // belongs to the field's own decoration.
           return tk::WidgetPtr(FieldContainer({.labelText = "Code", .labelColor = CustomTokens::textModerate(c)},
                                               tk::TextField({.decoration = {.hintText = "123456"}})));
         });
       }},
      {"FieldContainer/error",
       [] {
         return themed([](tk::BuildContext& c) {
           // The same label and field as in the plain entry, with only the error settings added.
           return tk::WidgetPtr(FieldContainer({.labelText = "Code",
                                                .labelColor = CustomTokens::textModerate(c),
                                                .hasError = true,
                                                .errorText = "This code has expired",
                                                .errorSpacing = 12},
                                               tk::TextField({.decoration = {.hintText = "123456"}})));
         });
       }},

      list("OptionsSelector/single", [](tk::BuildContext& c) { return selector(c, studyLevels()); }),
      list("OptionsSelector/singleSelected",
           [](tk::BuildContext& c) {
             auto o = selector(c, studyLevels());
             // The selection is written with the option's value, "high", and not with its label,
             // "High school".
             o.initialSelection = {"high"};
             return o;
           }),
      list("OptionsSelector/multipleWithCheckbox",
           [](tk::BuildContext& c) {
             auto o = selector(c, studyLevels());
             o.isMultipleChoice = true;
             o.showCheckbox = true;
             // Two of the three levels are selected and "high" is left out, so ticked and unticked
             // rows appear in one list.
             o.initialSelection = {"middle", "university"};
             return o;
           }),
      list("OptionsSelector/singleWithCheckboxGap",
           [](tk::BuildContext& c) {
             auto o = selector(c, studyLevels());
             // Checkboxes are switched on while isMultipleChoice is left alone, which separates
             // the two settings that the entry above sets together.
             o.showCheckbox = true;
             o.initialSelection = {"middle"};
             return o;
           }),
      list("OptionsSelector/disabledWithTag",
           [](tk::BuildContext& c) {
             auto o = selector(c, subjects());
             o.disabledTagText = "Soon";
             // With maths selected, history free and music disabled, the list shows three
             // different row states at once.
             o.initialSelection = {"maths"};
             return o;
           }),
      list("OptionsSelector/disabledWithoutTag", [](tk::BuildContext& c) { return selector(c, subjects()); }),
      list("OptionsSelector/boldBorderless",
           [](tk::BuildContext& c) {
             auto o = selector(c, studyLevels());
             o.isBold = true;
             // Replaces the borderLow colour from selector(). The selected border colour is not
             // touched, so it is still textNormal for the chosen row.
             o.borderColor = tk::colors::transparent;
             o.spacing = 12;
             o.optionPadding = tk::EdgeInsets::symmetric(16, 12);
             o.initialSelection = {"university"};
             return o;
           }),

      quiz("QuizOptionsSelector/unanswered", {.options = capitals()}),
      quiz("QuizOptionsSelector/answeredRight", {.options = capitals(), .answeredValue = "Paris"}),
      quiz("QuizOptionsSelector/answeredRightInFolderColor",
           {.options = capitals(), .folderColor = FolderColor::mimosa, .answeredValue = "Paris"}),
      quiz("QuizOptionsSelector/answeredWrong", {.options = capitals(), .answeredValue = "Lyon"}),
      quiz("QuizOptionsSelector/latex",
           {.options = {{.value = "a", .label = "$x^2 + 1$", .isCorrect = true},
                        {.value = "b", .label = "$\\frac{x}{2}$ only"},
                        {.value = "c", .label = "**Neither**"}},
            .isLatex = true}),
      quiz("QuizOptionsSelector/longAnswers",
           {.options = {{.value = "1",
                         .label = "The mitochondria turn the energy of nutrients into a form the cell can use, "
                                  "mostly through respiration",
                         .isCorrect = true},
                        {.value = "2", .label = "They store the genetic material of the cell and copy it"}}}),
      {"QuizOptionsSelector/largeText",
       [] {
         // Above a text scale of 1 long answers wrap without a line limit.
         return tk::WidgetPtr(tk::Builder([](tk::BuildContext& c) {
           // auto makes a copy, so the surrounding metrics stay as they are and only the subtree
           // under the new MediaQuery sees the change.
           auto metrics = tk::MediaQuery::of(c);
           // Any value above 1 would do to reach the case described above; 1.3 is well clear of
           // it.
           metrics.textScaleFactor = 1.3;
           return tk::WidgetPtr(tk::MediaQuery(
               metrics, QuizDemo({.options = {{.value = "1",
                                               .label = "The mitochondria turn the energy of nutrients into a form "
                                                        "the cell can use, mostly through respiration",
                                               .isCorrect = true},
                                              {.value = "2", .label = "They store the genetic material"}}})));
         }));
       }},
      {"QuizOptionsSelector/compactScreen",
       [] {
         return tk::WidgetPtr(tk::Builder([](tk::BuildContext& c) {
           // A copy again. Only the height is changed, so the width and the other metrics still
           // come from the surrounding gallery.
           auto metrics = tk::MediaQuery::of(c);
           metrics.size.height = 700;  // a short phone: the compact rows
           return tk::WidgetPtr(tk::MediaQuery(metrics, QuizDemo({.options = capitals()})));
         }));
       }},
  };
  return entries;
}

}  // namespace quorvel::gallery
