/*
 * Lists the ELF objects mapped into this process, as the loader reports them. loaded() hands
 * dl_iterate_phdr() a vector, and addModule() turns each object's program headers into one entry
 * of it. The build-id is read from the note segments already in memory, so no object file is
 * opened for it.
 */
#include "Platform/Posix/ModuleMap.h"

#include <cstring>
#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace {
std::string executablePath()
{
    char buffer[4096];
    // readlink() writes no terminator, so the string is built from the returned length; a failure
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string hex(const unsigned char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

std::size_t align4(std::size_t n)
{
    // Adding 3 and clearing the two low bits rounds up: 5 becomes 8, 8 stays 8.
    return (n + 3) & ~std::size_t(3);
}

// Walks one PT_NOTE segment as mapped in memory.
std::string buildIdIn(const unsigned char* notes, std::size_t size)
{
    std::size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof header);
        const std::size_t nameAt = at + sizeof header;
        const std::size_t descAt = nameAt + align4(header.n_namesz);
        const std::size_t next = descAt + align4(header.n_descsz);
        // Stops at a descriptor that would run past the segment, or when the offset does not
        // advance. For a 12-byte header at 0 with a 4-byte name and a 20-byte descriptor, descAt
        // is 16 and next is 36.
        if (descAt + header.n_descsz > size || next <= at)
            break;
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes + nameAt, "GNU", 4) == 0)
            return hex(notes + descAt, header.n_descsz);
        at = next;
    }
    return {};
}

int addModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto& modules = *static_cast<std::vector<LoadedModule>*>(data);
    LoadedModule module;
    module.bias = info->dlpi_addr;
    // The loader names the executable itself with an empty string.
    module.path = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : executablePath();
    bool any = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD) {
            // start defaults to 0, which std::min would keep, so the first loadable segment sets
            // it outright.
            module.start = any ? std::min(module.start, from) : from;
            module.end = std::max(module.end, from + segment.p_memsz);
            any = true;
        } else if (segment.p_type == PT_NOTE && module.buildId.empty()) {
            module.buildId = buildIdIn(reinterpret_cast<const unsigned char*>(from), segment.p_memsz);
        }
    }
    if (any)
        modules.push_back(std::move(module));
    // A non-zero result would end dl_iterate_phdr() before the remaining objects.
    return 0;
}
} // namespace

namespace ModuleMap {
std::vector<LoadedModule> loaded()
{
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(addModule, &modules);
    return modules;
}
} // namespace ModuleMap
