// The password field: a string control of a loaded panel turned into masked entry. The field
// shows only its mask character, keeps its text as the control's value and never writes it
// anywhere else.
#pragma once

#include <cstddef>

// Attributes of a password field.
inline constexpr int PASSWORD_ATTR_MAX_LENGTH = 1000;      // int: longest text taken, 0 = none
inline constexpr int PASSWORD_ATTR_TEXT = 1001;            // text: what was typed
inline constexpr int PASSWORD_ATTR_MASK_CHARACTER = 1002;  // int: the character shown per key

// Turns a string control into a password field masked with "*". Returns the control's ID, or a
// negative code (UIE_TYPE_MISMATCH when the control is not a string control).
int PasswordCtrl_ConvertFromString(int panel, int control);

// 0, or a negative code: UIE_INVALID_CONTROL for a control that is not a password field,
// UIE_INVALID_ATTRIBUTE for an attribute of another type, UIE_INVALID_INDEX for a length below
// 0 or a mask character that is not printable.
int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value);
int PasswordCtrl_SetAttribute(int panel, int control, int attribute, const char* value);

// The text is copied with at most size - 1 characters and terminated.
int PasswordCtrl_GetAttribute(int panel, int control, int attribute, int* value);
int PasswordCtrl_GetAttribute(int panel, int control, int attribute, char* value, std::size_t size);
template <std::size_t N>
int PasswordCtrl_GetAttribute(int panel, int control, int attribute, char (&value)[N]) {
    return PasswordCtrl_GetAttribute(panel, control, attribute, value, N);
}
