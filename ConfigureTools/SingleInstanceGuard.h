#pragma once

#include <QString>

// The handle of the named mutex held while this copy runs; zero when it runs without the guard.
extern int InstanceMutex;

// Takes the name that marks a running copy. When another copy holds it, shows "Program Already
// Running !" and returns false: the program then ends at once.
bool EnsureSingleInstance(const QString& name);

// Frees the name for the next start.
void ReleaseSingleInstance();
