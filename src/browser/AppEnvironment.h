#pragma once

#include <QString>

// Settles the environment Qt WebEngine needs before the application object is
// created: no sandbox when running as root, software rendering without a GPU.
void PrepareWebEngineEnvironment();

// The data folder of an installed copy whose program is in programDir
// (share/tessellan beside bin/).
QString InstalledDataDir(const QString& programDir);

// The support page file. The program looks next to itself first (the build
// folder puts the page there), then in the data folder of an installed copy
// (share/tessellan/support beside bin/); when neither holds the page, the
// path next to the program.
QString SupportPageFile(const QString& programDir);
