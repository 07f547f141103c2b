#pragma once
// The program's folder: every file of the program is named relative to it.
#include <string>

namespace tavik {

// The folder of the running executable, ending in '/'; "./" when it cannot be found.
std::string programDirectory();

}  // namespace tavik
