/*
 * Wraps the base text field with an eye switch and a recording mask. The state holds a single
 * flag; a tap on the eye flips it inside setState, and the rebuild hands the base field the new
 * flag and a new icon. The text itself stays in the base field's own controller and reaches the
 * caller through onChanged.
 */
#include "app/lib/domains/shared/ui/components/textfields/password_textfield.hpp"

#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/textfields/base_text_field.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/replay_mask.hpp"

namespace quorvel {

namespace {

class PasswordTextfieldState final : public tk::State<PasswordTextfield> {
 protected:
  // obscureText stays true in both states; isTextVisible alone follows the eye. The mask wraps the
  // whole field, so it does not depend on the flag.
  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& o = widget().options();
    // The base field sets its suffix flush with the edge, so the eye carries a margin of 12 on
    // both sides. The padding lies inside the detector, so those margins take the tap too.
    tk::WidgetPtr eye = tk::GestureDetector(
        {.onTap = [this] { setState([this] { _isTextVisible = !_isTextVisible; }); },
         .behavior = tk::HitTestBehavior::opaque},
        tk::Padding(tk::EdgeInsets::only(12, 0, 12, 0),
                    tk::SvgPicture::asset(_isTextVisible ? CustomImages::iconEyeOff() : CustomImages::iconEye(),
                                          {.width = 16, .height = 16, .color = o.iconColor})));
    // Passwords never show in session recordings, whether hidden or not.
    return tk::ReplayMask(BaseTextField({
        .labelText = o.labelText,
        .hintText = o.hintText,
        .hasError = o.hasError,
        .errorText = o.errorText,
        .obscureText = true,
        .isTextVisible = _isTextVisible,
        .suffixIcon = std::move(eye),
        .keyboardType = tk::TextInputType::text,
        .errorSpacing = 12,
        .labelColor = o.labelColor,
        .textColor = o.textColor,
        .hintColor = o.hintColor,
        .textCapitalization = tk::TextCapitalization::none,
        .textInputAction = o.textInputAction,
        .onChanged = o.onChanged,
    }));
  }

 private:
  // Kept in the state and not in the options, so a rebuild with new options, such as a new error,
  // leaves the eye as the user set it.
  bool _isTextVisible = false;
};

}  // namespace

std::shared_ptr<tk::StateBase> PasswordTextfield::createState() const {
  return std::make_shared<PasswordTextfieldState>();
}

}  // namespace quorvel
