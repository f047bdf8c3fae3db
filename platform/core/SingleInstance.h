#pragma once

#include <QString>

namespace tarvik {

// A named mutex: an exclusive flock on namedMutexPath(name). The kernel releases it when the
// process ends, however it ends.
//
// Returns the lock's descriptor (> 0) when this process now holds the name. Returns 0 with
// *alreadyExists = true when another holder has it, and 0 with *alreadyExists = false when
// the lock file cannot be opened or locked (the caller then runs without the guard).
int createNamedMutex(const QString& name, bool* alreadyExists);
void closeNamedMutex(int handle);

// NAME.lock in $XDG_RUNTIME_DIR when that is a private folder of this account (a folder, not a
// link, owned by the effective user, no access for anyone else), else in
// $XDG_CACHE_HOME/tarvik-pos (~/.cache/tarvik-pos), which must be private in the same way.
QString namedMutexPath(const QString& name);

} // namespace tarvik
