#pragma once

#include <QString>

namespace tarvik {

// A named mutex for one folder: an exclusive flock on the folder itself, opened without following
// a link. The kernel releases it when the process ends, however it ends. The lock belongs to the
// folder alone, so every account that may read the folder sees the same lock, whatever its session
// or environment.
enum class FolderLockUse {
    Hold, // take the lock and keep it
    Test, // only look whether someone holds it; keeps nothing, so it cannot stand in anyone's way
};

// Returns the lock's descriptor (> 0) when this process now holds it. Returns 0 with
// *alreadyHeld = true when another holder has it, and 0 with *alreadyHeld = false after a test
// that found the lock free, or when the folder cannot be opened or locked (the caller then runs
// without the guard).
int lockFolder(const QString& folder, FolderLockUse use, bool* alreadyHeld);
void unlockFolder(int handle);

} // namespace tarvik
