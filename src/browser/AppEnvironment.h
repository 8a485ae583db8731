#pragma once

// Settles the environment Qt WebEngine needs before the application object is
// created: no sandbox when running as root, software rendering without a GPU.
void PrepareWebEngineEnvironment();
