// A home of its own for a test process: HOME and the XDG folders name a fresh folder under the
// system temporary folder, so what the toolkit writes there (the file dialogs' history, its
// runtime folder) neither reaches the user's home nor meets another test binary running beside
// this one. The programs a test starts inherit it.
#pragma once

namespace mirx_test {

// Makes the folder and points the environment at it; call it before the toolkit starts. False,
// with the reason on stderr, when the folder cannot be made. The folder is removed when the
// process ends, by exit() from inside a test too; a process killed by a signal leaves it behind,
// most often empty.
//
// XDG_RUNTIME_DIR moves into the folder only when it is unset: the toolkit would otherwise make
// one in the temporary folder that every test shares and that outlives them all. A session's
// own is kept, since a test run on a real display may need the sockets it holds.
bool UseOwnHome();

}  // namespace mirx_test
