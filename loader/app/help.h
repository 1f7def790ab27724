// The help popups of the firmware-update panel: a right click on a control with a callback shows
// its help text.
#pragma once

// The "INFO!" popup with the control's help text; controls without one are ignored.
void ShowHelpPopup(int control);

// The whole callback of a firmware-update control: commit (when given) runs on a commit, the
// control's help pops up on a right click.
int CommitOrHelp(int control, int event, void (*commit)());
