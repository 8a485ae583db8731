// Modules the batch loads only when a command needs them (the browser for
// --render, HTTP for addresses): beside the program in a build folder, in
// lib/tessellan of the prefix once installed.
#pragma once

#include <string>

namespace tessellan::cli {

// The path of the module file name: beside the program when it is there, else
// in ../lib/tessellan from the program's folder (also when neither exists, so
// that a message can name where it was looked for).
std::string ModulePath(const std::string& fileName);

}  // namespace tessellan::cli
