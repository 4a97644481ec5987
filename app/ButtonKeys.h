#pragma once
// Keyboard use of push buttons in every window of the program: Enter and
// Return press the focused button, as Space does, and the focused control is
// drawn with its focus mark from the moment a window shows, not only after
// the user has pressed Tab. Windows made later get the same, with no code of
// their own.

namespace vx {

// Installs the application-wide filter (once; later calls do nothing).
// Needs the QApplication to exist.
void InstallButtonKeys();

}  // namespace vx
