#pragma once

#include "platform/core/SingleInstance.h"

#include <QString>

// The named mutex held while this copy runs; it holds nothing when the copy runs without the guard.
extern tarvik::FolderLock InstanceMutex;

// The lock that marks a copy running against `programFolder`, whose Register.ini tells who may
// hold it (see tarvik::lockFolder).
tarvik::FolderLock lockProgramFolder(const QString& programFolder, tarvik::FolderLockUse use, bool* alreadyHeld,
                                     QString* error = nullptr);

// Takes the lock for this copy, or only looks where the account may not write the settings. When
// another copy holds it, shows "Program Already Running !"; when a copy that may write the settings
// cannot take it, says so and why. Either way returns false: the program then ends at once.
bool EnsureSingleInstance(const QString& programFolder);

// Frees the lock for the next start.
void ReleaseSingleInstance();
