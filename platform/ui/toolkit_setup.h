// What the toolkit is told before its application object is made. InitRuntime does this itself;
// a tool that makes its own application (a benchmark showing the programs' panels) calls it
// first, so that the panels are drawn as the programs draw them.
#pragma once

namespace mirx::ui {

// On an X display, the window's image goes to the server inside its requests rather than through
// shared memory. With shared memory the toolkit waits for a reply from the server before every
// repaint of a region it sent before (so that the server is done reading it); a display a live
// loop redraws every frame then pays a round trip each time, and on a virtual machine whose
// server's processor is asleep that round trip can take milliseconds. The small regions these
// panels redraw cost little to send. A setting the user made (QT_XCB_NO_MITSHM) is kept.
void PrepareToolkit();

}  // namespace mirx::ui
