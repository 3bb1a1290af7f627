#include "Platform/Posix/CrashSignalHandler.h"

#include "Platform/Posix/ModuleMap.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Counts the frames backtrace() collects, including those of the handler, which are left out of
// the record.
constexpr int kMaxFrames = 64;
// Needed when the fault is a stack overflow, which leaves no room for the handler on the normal
// stack. The path buffers, the output buffer and the unwinder all have to fit.
constexpr std::size_t kAltStackSize = 256 * 1024;

// One module as the handler sees it: its address range and its frame keys ready to copy.
struct HandlerModule {
    std::uintptr_t start, end, bias;
    std::string keys; // "binaryName":"…","buildID":"…",
};

struct HandlerState {
    std::string folder;
    std::string head; // {"format":1,"osVersion":"…","arch":"…",
};

// Set once, before the handlers are installed, and not changed afterwards, so the handler can read
// it without a null check.
HandlerState* g_state = nullptr;
// Replaced as a whole and never edited in place. A replaced list stays allocated, so a handler
// that has already loaded the pointer can go on walking it.
std::atomic<const std::vector<HandlerModule>*> g_modules{nullptr};
// Set by the first thread to crash and never cleared, as the process ends after that.
std::atomic<bool> g_handling{false};

// Printable ASCII only: a record must parse whatever bytes a path holds.
std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c >= 0x20 && c < 0x7f) {
            out += c;
        } else {
            out += '?';
        }
    }
    return out + '"';
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Allocates, so it belongs in install() and refreshModules() and must not be called from the
// handler. The keys are joined into text here so that the handler has only to copy them.
const std::vector<HandlerModule>* takeModules()
{
    auto* modules = new std::vector<HandlerModule>;
    for (const LoadedModule& m : ModuleMap::loaded())
        modules->push_back(
            {m.start, m.end, m.bias,
             "\"binaryName\":" + jsonString(baseName(m.path)) + ",\"buildID\":" + jsonString(m.buildId) + ","});
    return modules;
}

// Buffered output of text and decimal numbers to a descriptor, with nothing but write(2).
class RecordWriter {
public:
    explicit RecordWriter(int fd) : m_fd(fd) {}
    void text(const char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            if (m_size == sizeof m_buffer)
                flush();
            m_buffer[m_size++] = data[i];
        }
    }
    void text(const std::string& s) { text(s.data(), s.size()); }
    // N counts the terminating zero of the literal, which must not get into the record.
    template <std::size_t N> void literal(const char (&s)[N]) { text(s, N - 1); }
    void number(std::uint64_t value)
    {
        // The largest 64-bit value has 20 digits. They come out lowest first and are written in
        // reverse; do-while makes 0 print as "0".
        char digits[20];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (n)
            text(&digits[--n], 1);
    }
    bool flush()
    {
        std::size_t at = 0;
        while (at < m_size) {
            // write() may take fewer bytes than it was given, so the loop goes on from where it
            // stopped.
            const ssize_t n = ::write(m_fd, m_buffer + at, m_size - at);
            if (n <= 0)
                return false;
            at += static_cast<std::size_t>(n);
        }
        m_size = 0;
        return true;
    }

private:
    int m_fd;
    char m_buffer[2048];
    std::size_t m_size = 0;
};

// "<time>-<pid><suffix>", built with no formatting call.
void recordName(char* out, std::size_t capacity, std::uint64_t time, std::uint64_t pid, const char* suffix)
{
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < capacity)
            out[n++] = c;
    };
    auto putNumber = [&](std::uint64_t value) {
        char digits[20];
        std::size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (k)
            put(digits[--k]);
    };
    putNumber(time);
    put('-');
    putNumber(pid);
    for (const char* s = suffix; *s; ++s)
        put(*s);
    out[n] = '\0';
}

// The instruction at which the signal struck, from the saved registers. On other processors it is
// 0, and writeRecord() then falls back to its default first frame.
std::uintptr_t programCounter(void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// exact is true for the interrupted instruction and false for return addresses. With a module at
// 0x1000 to 0x2000, a return address of 0x2000 is looked up as 0x1fff and found there, but the
// offset is still taken from 0x2000. A frame in no listed module gets only its address, which
// CrashRecord accepts.
void writeFrame(RecordWriter& out, std::uintptr_t address, bool exact)
{
    out.literal("{");
    // A return address points after its call, which may be the first byte of the next object.
    const std::uintptr_t lookup = exact ? address : address - 1;
    if (const auto* modules = g_modules.load(std::memory_order_acquire)) {
        for (const HandlerModule& m : *modules) {
            if (lookup >= m.start && lookup < m.end) {
                out.text(m.keys);
                out.literal("\"offset\":");
                out.number(address - m.bias);
                out.literal(",");
                break;
            }
        }
    }
    out.literal("\"address\":");
    out.number(address);
    out.literal("}");
}

void writeRecord(int number, void* context)
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    // Start at the interrupted instruction: the frames before it are this handler's and the kernel's.
    const std::uintptr_t pc = programCounter(context);
    int first = count > 1 ? 1 : 0;
    bool atPc = false;
    for (int i = 0; i < count && !atPc; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
            first = i;
            atPc = true;
        }
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto time = static_cast<std::uint64_t>(now.tv_sec);
    const auto pid = static_cast<std::uint64_t>(::getpid());
    char part[64];
    char done[64];
    recordName(part, sizeof part, time, pid, ".part");
    recordName(done, sizeof done, time, pid, ".crash");

    ::mkdir(g_state->folder.c_str(), 0700);
    // Neither the folder nor the record is followed when it is a symbolic link.
    const int dir = ::open(g_state->folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    const int fd = ::openat(dir, part, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(dir);
        return;
    }
    RecordWriter out(fd);
    out.text(g_state->head);
    out.literal("\"time\":");
    out.number(time);
    out.literal(",\"pid\":");
    out.number(pid);
    out.literal(",\"signal\":");
    out.number(static_cast<std::uint64_t>(number));
    out.literal(",\"frames\":[");
    for (int i = first; i < count; ++i) {
        if (i > first)
            out.literal(",");
        writeFrame(out, reinterpret_cast<std::uintptr_t>(frames[i]), i == first && atPc);
    }
    out.literal("]}\n");
    const bool written = out.flush();
    ::close(fd);
    if (written)
        ::renameat(dir, part, dir, done);
    else
        ::unlinkat(dir, part, 0);
    ::close(dir);
}

void onCrash(int number, siginfo_t*, void* context)
{
    if (g_handling.exchange(true)) {
        // Another thread crashed first; it ends the process once its record is written.
        for (;;)
            ::pause();
    }
    writeRecord(number, context);
    // The default action must be back before raise(), or the signal would enter this handler
    // again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    // Blocked until the handler returns; then the default action ends the process as the signal would have.
    ::raise(number);
}
} // namespace

namespace CrashSignalHandler {
bool install(const std::string& folder, const std::string& osVersion, const std::string& arch)
{
    // A later call changes nothing and ignores its arguments.
    if (g_state)
        return true;
    // The first call loads the unwinder, which allocates: never let that happen inside the handler.
    void* prime[2];
    ::backtrace(prime, 2);

    // sigaltstack() applies to the calling thread alone; other threads run the handler on their
    // own stacks unless they set up one themselves. The mapping stays for the life of the process.
    void* stack =
        ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return false;
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = kAltStackSize;
    if (::sigaltstack(&alt, nullptr) != 0) {
        ::munmap(stack, kAltStackSize);
        return false;
    }

    // The state and the module list must be in place before the first sigaction() below, since a
    // crash may come right after it.
    g_state = new HandlerState{folder, "{\"format\":1,\"osVersion\":" + jsonString(osVersion) +
                                           ",\"arch\":" + jsonString(arch) + ","};
    g_modules.store(takeModules(), std::memory_order_release);
    ::mkdir(folder.c_str(), 0700);

    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault inside the handler then ends the process at once instead of entering it again.
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        sigaddset(&action.sa_mask, number);
    // sigaction() stands before && so that the remaining signals are still hooked after one has
    // failed.
    bool all = true;
    for (const int number : kSignals)
        all = ::sigaction(number, &action, nullptr) == 0 && all;
    return all;
}

void refreshModules()
{
    // Without a refresh, frames in a library loaded since the last list are recorded with no
    // module keys. Before install() there is nothing to update.
    if (g_state)
        g_modules.store(takeModules(), std::memory_order_release);
}
} // namespace CrashSignalHandler
