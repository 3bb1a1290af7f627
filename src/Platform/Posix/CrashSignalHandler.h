#pragma once

#include <string>

// Writes a small record when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then lets it die
// of the same signal with the default action (exit status and core as without it).
//
// A record is one JSON object in "<folder>/<time>-<pid>.crash" (written as ".part" and renamed when complete):
// "format", "osVersion", "arch", "time", "pid", "signal" and "frames", each frame its "address" and, when the
// address lies in a loaded object, "binaryName", "buildID" and "offset" (address minus the object's load
// bias). Never memory contents. The handler runs on an alternate stack, allocates nothing and takes no lock:
// everything it writes besides numbers is prepared at install.
namespace CrashSignalHandler {
// Call once, early, from the main thread: the alternate stack belongs to the calling thread (other threads'
// crashes run the handler on their own stacks). False when the handler could not be installed.
bool install(const std::string& folder, const std::string& osVersion, const std::string& arch);
// Takes the module map again, after libraries were loaded at run time (plugins). Thread-safe against the
// handler; the earlier map is kept, since a crashing thread may still be reading it.
void refreshModules();
} // namespace CrashSignalHandler
