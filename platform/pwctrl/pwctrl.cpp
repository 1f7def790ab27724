/*
 * Turns string controls into masked password fields and maps their three attributes onto the
 * control's own. PasswordCtrl_ConvertFromString gives the control a mask character. Every setter
 * and getter first calls CheckField, which accepts a control only while that mask can be read and
 * is positive. Each overload serves the attributes of its own type, through ATTR_MAX_ENTRY_LENGTH,
 * ATTR_PASSWORD_MASK_CHARACTER or the control value, and answers UIE_TYPE_MISMATCH for the others.
 */
#include "platform/pwctrl/pwctrl.h"

#include "platform/ui/ui.h"

namespace {

// Mask characters must lie from the space character up to 0xFFFF; kDefaultMask is what a converted
// field shows until another mask is set.
constexpr int kDefaultMask = '*';
constexpr int kFirstPrintable = 0x20;
constexpr int kLastCharacter = 0xFFFF;

// A password field is a string control with a mask character; anything else is refused, so
// that no call can show or hand out the text of a plain field by mistake.
int CheckField(int panel, int control) {
    int mask = 0;
    // A control without a mask attribute is reported as not a password field. Other negative codes
    // pass through unchanged, and a mask of 0 marks a string control that has not been converted
    // yet.
    const int r = GetCtrlAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, &mask);
    if (r == UIE_INVALID_ATTRIBUTE)
        return UIE_INVALID_CONTROL;
    if (r < 0)
        return r;
    return mask > 0 ? 0 : UIE_INVALID_CONTROL;
}

}  // namespace

int PasswordCtrl_ConvertFromString(int panel, int control) {
    int mask = 0;
    const int r = GetCtrlAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, &mask);
    if (r == UIE_INVALID_ATTRIBUTE)
        return UIE_TYPE_MISMATCH;
    if (r < 0)
        return r;
    // A mask that is already set is kept, so converting a field twice changes nothing and still
    // returns the ID.
    if (mask == 0) {
        if (const int s =
                SetCtrlAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, kDefaultMask);
            s < 0)
            return s;
    }
    return control;
}

int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value) {
    if (const int r = CheckField(panel, control); r < 0)
        return r;
    switch (attribute) {
        case PASSWORD_ATTR_MAX_LENGTH:
            // Zero passes, as it means no limit.
            if (value < 0)
                return UIE_INVALID_INDEX;
            return SetCtrlAttribute(panel, control, ATTR_MAX_ENTRY_LENGTH, value);
        case PASSWORD_ATTR_MASK_CHARACTER:
            if (value < kFirstPrintable || value > kLastCharacter)
                return UIE_INVALID_INDEX;
            return SetCtrlAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, value);
        case PASSWORD_ATTR_TEXT:
            // Each attribute belongs to one overload, so the text is refused through the int one.
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}

int PasswordCtrl_SetAttribute(int panel, int control, int attribute, const char* value) {
    if (const int r = CheckField(panel, control); r < 0)
        return r;
    switch (attribute) {
        case PASSWORD_ATTR_TEXT:
            return SetCtrlVal(panel, control, value ? value : "");
        case PASSWORD_ATTR_MAX_LENGTH:
        case PASSWORD_ATTR_MASK_CHARACTER:
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}

int PasswordCtrl_GetAttribute(int panel, int control, int attribute, int* value) {
    if (const int r = CheckField(panel, control); r < 0)
        return r;
    // Checked after CheckField, so a control that is not a password field reports that error
    // first.
    if (!value)
        return UIE_INVALID_INDEX;
    switch (attribute) {
        case PASSWORD_ATTR_MAX_LENGTH:
            return GetCtrlAttribute(panel, control, ATTR_MAX_ENTRY_LENGTH, value);
        case PASSWORD_ATTR_MASK_CHARACTER:
            return GetCtrlAttribute(panel, control, ATTR_PASSWORD_MASK_CHARACTER, value);
        case PASSWORD_ATTR_TEXT:
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}

int PasswordCtrl_GetAttribute(int panel, int control, int attribute, char* value,
                              std::size_t size) {
    if (const int r = CheckField(panel, control); r < 0)
        return r;
    if (!value || size == 0)
        return UIE_INVALID_INDEX;
    switch (attribute) {
        case PASSWORD_ATTR_TEXT:
            return GetCtrlVal(panel, control, value, size);
        case PASSWORD_ATTR_MAX_LENGTH:
        case PASSWORD_ATTR_MASK_CHARACTER:
            return UIE_TYPE_MISMATCH;
        default:
            return UIE_INVALID_ATTRIBUTE;
    }
}
