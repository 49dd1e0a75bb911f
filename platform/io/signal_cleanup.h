#pragma once
// What the program leaves behind when a signal ends it: the temporary files of outputs being
// written and its private folders. Paths registered here are removed when SIGINT, SIGTERM or
// SIGHUP arrives (the signal then ends the program as it would have); a kill -9 leaves them to
// the next run, which clears the temporaries of writers that are gone.

#include <QString>

namespace io {

// Removes `path` (a file, or an empty folder) if a signal ends the program; until forgetOnSignal.
void removeOnSignal(const QString& path);
void forgetOnSignal(const QString& path);

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove the registered paths. Once per
// program; a signal the program ignored at start (nohup's SIGHUP) stays ignored.
void installSignalCleanup();

} // namespace io
