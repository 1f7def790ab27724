// The password popup that guards the package editor.
#pragma once

// Turns the popup's string control into a masked field of at most 20 characters.
void SetUpPasswordField();

// Empties the field and installs the popup (modal).
void OpenPasswordPopup();

// Once at start: says in the status box when no usable password file is there, so that the
// locked editor has a reason.
void ReportEditorPasswordState();
