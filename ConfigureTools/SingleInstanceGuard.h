#pragma once

#include <QString>

// The handle of the named mutex held while this copy runs; zero when it runs without the guard.
extern int InstanceMutex;

// Takes the lock that marks a copy running against `programFolder`. When another copy holds it,
// shows "Program Already Running !" and returns false: the program then ends at once.
bool EnsureSingleInstance(const QString& programFolder);

// Frees the lock for the next start.
void ReleaseSingleInstance();
