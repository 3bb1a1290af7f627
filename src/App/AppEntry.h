#pragma once

// The process's launch: the application object, the single-instance guard, the framework's language list,
// the composition root and the event loop. Returns the process's exit status.
namespace AppEntry {
int run(int& argc, char** argv);
} // namespace AppEntry
