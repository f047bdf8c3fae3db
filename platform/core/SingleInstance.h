#pragma once

#include <QString>

namespace tarvik {

// A named mutex for one folder, shared by every account, session and environment that starts
// against it. The kernel releases it when the process ends, however it ends. The guard itself is
// an exclusive flock on a lock file in the folder that only those who may write the folder's
// rights file can open; they also lock the folder itself as a sign. An account that may only read
// the folder never holds anything: it looks whether the lock file is locked (in /proc/locks, which
// needs no access to the file) or the sign is held, so it cannot stand in a holder's way.
enum class FolderLockUse {
    Hold, // take the lock and keep it
    Test, // only look whether someone holds it; keeps nothing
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

// Takes or tests the lock of `folder`. `lockName` is the lock file's name in it. Each holder that
// opens the lock file (or creates it) first gives it, where the process may, `rightsFile`'s owner
// and group, and read and write for exactly those whom `rightsFile` now lets write, by its mode
// and its access list. Returns what is now held: the lock file always, the folder's sign where no
// one else has the folder locked. Returns nothing with *alreadyHeld = true when another holder
// has the lock; with *alreadyHeld = false after a test that found it free, and for a hold that
// cannot be taken (the folder or the lock file cannot be opened or locked), with the name and the
// reason in `error`.
FolderLock lockFolder(const QString& folder, const QString& lockName, const QString& rightsFile, FolderLockUse use,
                      bool* alreadyHeld, QString* error = nullptr);
void unlockFolder(FolderLock& lock);

} // namespace tarvik
