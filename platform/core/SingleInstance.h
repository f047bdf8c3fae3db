#pragma once

#include <QString>

namespace tarvik {

// A named mutex for one folder, shared by every account, session and environment that starts
// against it. The kernel releases it when the process ends, however it ends. The guard itself is
// an exclusive flock on a lock file in the folder that only those who may write the folder's
// rights file can open; they also lock the folder itself as the sign that the others test. An
// account that may only read the folder thus never holds anything a holder needs.
enum class FolderLockUse {
    Hold, // take the lock and keep it
    Test, // only look whether someone holds it; keeps nothing, so it cannot stand in anyone's way
};

// Hold for an account that may write `rightsFile` (or create it, when it is missing), Test for
// any other.
FolderLockUse lockUseFor(const QString& rightsFile);

// What a holder keeps: the lock file's descriptor and the folder's, each -1 when not held.
struct FolderLock
{
    int file = -1;
    int folder = -1;

    bool held() const { return file >= 0 || folder >= 0; }
};

// Takes or tests the lock of `folder`. `lockName` is the lock file's name in it; a lock file
// created here gets read and write for owner, group and others where `rightsFile` grants write,
// and its owner and group where the process may give them. Returns what is now held; nothing with
// *alreadyHeld = true when another holder has it, and nothing with *alreadyHeld = false after a
// test that found the lock free, or when the folder cannot be opened or locked (the caller then
// runs without the guard).
FolderLock lockFolder(const QString& folder, const QString& lockName, const QString& rightsFile, FolderLockUse use,
                      bool* alreadyHeld);
void unlockFolder(FolderLock& lock);

} // namespace tarvik
