#pragma once
// The requests of the command line that only print and end the program: the usage, the
// version, the ports, and a mistake in the command line. Nothing here touches the
// settings (beyond reading which devices the COM names stand for), the instance lock or
// the display.

#include <cstdio>

#include "app/CommandLine.h"

namespace zelkora {

// Prints what `line` asks for and returns the exit status: 0, or 2 for a mistake.
int AnswerConsoleRequest(const CommandLine& line, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace zelkora
