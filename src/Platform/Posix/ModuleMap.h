#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One loaded ELF object of this process: where it lies, its file and its GNU build-id.
struct LoadedModule {
    std::uintptr_t bias = 0;  // the load address that the object's own addresses are relative to
    std::uintptr_t start = 0; // lowest mapped address of its loadable segments
    std::uintptr_t end = 0;   // one past the highest
    std::string path;
    std::string buildId; // lower-case hex; empty when the object has no build-id note
};

// The objects loaded right now, read from the loader (dl_iterate_phdr) and their notes in memory. Takes the
// loader's lock and allocates: never call it from a signal handler.
namespace ModuleMap {
std::vector<LoadedModule> loaded();
} // namespace ModuleMap
