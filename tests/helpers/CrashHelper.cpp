// Dies of a real crash with the application's crash handler installed: crash-helper FOLDER MODE, where MODE is
// "null-write" (a store through a null pointer), "kill-segv" (SIGSEGV sent to itself), "abort", or
// "late-library" (a fault inside liblzma, loaded after the handler was installed and before the diagnostics
// service took a subscriber), or "relinked:TARGET" (the empty folder replaced by a symbolic link to TARGET after
// the handler was installed, then a store through a null pointer). It exits with 3 when the handler refuses
// the folder. Before it crashes, every allocation is made fatal: an allocation inside the
// handler ends the process with status 70 instead of the signal. Under AddressSanitizer, which owns malloc,
// allocations are not watched.
#include "Platform/Posix/PosixCrashDiagnostics.h"

#include <QString>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CRASH_HELPER_WATCHES_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRASH_HELPER_WATCHES_MALLOC 0
#endif
#endif
#ifndef CRASH_HELPER_WATCHES_MALLOC
#define CRASH_HELPER_WATCHES_MALLOC 1
#endif

namespace {
volatile bool g_poisoned = false;
} // namespace

#if CRASH_HELPER_WATCHES_MALLOC
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {
void allocationSeen()
{
    if (g_poisoned) {
        static const char message[] = "crash-helper: allocation after the crash\n";
        [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
        ::_exit(70);
    }
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    allocationSeen();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    allocationSeen();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    allocationSeen();
    return __libc_realloc(pointer, size);
}
void free(void* pointer)
{
    if (pointer)
        allocationSeen();
    __libc_free(pointer);
}
}
#endif

class NoSubscriber final : public CrashDiagnostics::Subscriber {
public:
    void didReceive(const QList<DiagnosticPayload>&) override {}
};

// Kept out of line and named, so the test finds the faulting frame by its symbol.
extern "C" __attribute__((noinline)) void crashByNullWrite()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!PosixCrashDiagnostics::installHandler(QString::fromLocal8Bit(argv[1])))
        return 3;
    const char* mode = argv[2];
    using Crc32 = std::uint32_t (*)(const std::uint8_t*, std::size_t, std::uint32_t);
    Crc32 lateCrc32 = nullptr;
    if (std::strcmp(mode, "late-library") == 0) {
        void* library = ::dlopen("liblzma.so.5", RTLD_NOW);
        lateCrc32 = library ? reinterpret_cast<Crc32>(::dlsym(library, "lzma_crc32")) : nullptr;
        if (!lateCrc32)
            return 5;
        // As at launch: the reporter subscribes; there is nothing to deliver yet.
        NoSubscriber subscriber;
        PosixCrashDiagnostics(QString::fromLocal8Bit(argv[1])).addSubscriber(&subscriber);
    }
    constexpr char relinked[] = "relinked:";
    if (std::strncmp(mode, relinked, sizeof relinked - 1) == 0) {
        if (::rmdir(argv[1]) != 0 || ::symlink(mode + sizeof relinked - 1, argv[1]) != 0)
            return 6;
        g_poisoned = true;
        crashByNullWrite();
    }
    g_poisoned = true;
    if (std::strcmp(mode, "null-write") == 0)
        crashByNullWrite();
    else if (std::strcmp(mode, "kill-segv") == 0)
        ::kill(::getpid(), SIGSEGV);
    else if (std::strcmp(mode, "abort") == 0)
        std::abort();
    else if (lateCrc32)
        lateCrc32(reinterpret_cast<const std::uint8_t*>(16), 64, 0);
    g_poisoned = false;
    return 4;
}
