// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReport.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <typeinfo>

#if defined(__unix__)
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nimbora {

namespace {

// Both WriteReport and TakeNewCrashReports use this prefix, and only files whose names start with
// it are picked up again on a later start.
constexpr const char* kPrefix = "nimbora-crash-";
// Marks a report that no start has announced yet; TakeNewCrashReports renames such a file to
// ".txt".
constexpr const char* kNewExt = ".new";

} // namespace

#if defined(__unix__)

namespace {

// Everything the signal handler needs is prepared here beforehand: it may only call
// async-signal-safe functions, so it neither allocates nor formats with the library.
char gFolder[4096];
// InstallCrashHandler copies the program text in here, cut to 255 bytes plus the terminator.
char gProgram[256];
// Set to 1 by whichever of OnFatalSignal and OnTerminate runs first. A second fault, even one
// raised while the report is being written, then skips writing and goes straight to the default
// action.
volatile std::sig_atomic_t gHandling = 0;
// The signals InstallCrashHandler routes to OnFatalSignal.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// `size` must be at least 1. At most size - 1 bytes are copied and the result is always
// terminated, so a 300-byte text copied into gProgram keeps its first 255 bytes.
void CopyTruncated(char* dst, std::size_t size, const std::string& src)
{
    const std::size_t n = std::min(size - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Appends to a fixed buffer without allocating; silently cuts at its end.
struct TFixedText {
    // Room for the 4096-byte folder plus the prefix, two 20-digit numbers, a dash and the
    // extension, which come to about 4155 bytes.
    char buf[4600];
    std::size_t len = 0;

    void Add(const char* s)
    {
        // Stops one byte short of the end so the terminator always fits; the rest of `s` is
        // dropped.
        while (*s != '\0' && len + 1 < sizeof buf)
            buf[len++] = *s++;
        buf[len] = '\0';
    }
    // Collects digits from the least significant end and then reverses them, so 507 becomes "705"
    // and then "507". The do-while writes "0" for zero, and 24 bytes hold the 20 digits of the
    // largest unsigned long long.
    void AddNumber(unsigned long long n)
    {
        char digits[24];
        int i = 0;
        do {
            digits[i++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        char reversed[24];
        for (int k = 0; k < i; ++k)
            reversed[k] = digits[i - 1 - k];
        reversed[i] = '\0';
        Add(reversed);
    }
};

// write may take fewer bytes than asked, so this loops until all are written. It gives up without
// retrying on an error or a zero return.
void WriteAll(int fd, const char* s, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void WriteText(int fd, const char* s)
{
    WriteAll(fd, s, std::strlen(s));
}

// The German label for the report line; any signal not listed gets just "Signal".
const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (Speicherzugriffsfehler)";
    case SIGBUS: return "SIGBUS (Busfehler)";
    case SIGFPE: return "SIGFPE (Rechenfehler)";
    case SIGILL: return "SIGILL (ungültiger Befehl)";
    case SIGABRT: return "SIGABRT (Programmabbruch)";
    default: return "Signal";
    }
}

// Writes the report; `cause` is a finished line. Async-signal-safe apart from what the
// caller put into `cause`.
void WriteReport(const char* cause)
{
    // Builds "<folder>nimbora-crash-<unix time>-<pid>.new". gFolder already ends in '/', or it is
    // empty, and then the name is relative to the working directory.
    TFixedText path;
    path.Add(gFolder);
    path.Add(kPrefix);
    path.AddNumber(static_cast<unsigned long long>(::time(nullptr)));
    path.Add("-");
    path.AddNumber(static_cast<unsigned long long>(::getpid()));
    path.Add(kNewExt);

    // O_EXCL refuses to overwrite an existing file, and mode 0600 leaves the report readable by
    // its owner only. A second report with the same second and pid therefore fails to open and
    // falls to the stderr branch.
    int fd = ::open(path.buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The header is built before the branch because both branches write it.
    TFixedText head;
    head.Add("Fehlerbericht von ");
    head.Add(gProgram);
    head.Add("\nProzess: ");
    head.AddNumber(static_cast<unsigned long long>(::getpid()));
    head.Add("\nZeit (Unix): ");
    head.AddNumber(static_cast<unsigned long long>(::time(nullptr)));
    head.Add("\nUrsache: ");
    head.Add(cause);
    head.Add("\n\nAufrufstapel:\n");

    // At most 64 frames. backtrace_symbols_fd writes the symbol lines straight to the descriptor
    // instead of returning an allocated array.
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    if (fd >= 0) {
        WriteAll(fd, head.buf, head.len);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
        // After a successful write, stderr only gets the cause and the report's path.
        WriteText(STDERR_FILENO, "nimbora: ");
        WriteText(STDERR_FILENO, cause);
        WriteText(STDERR_FILENO, "\nnimbora: Fehlerbericht: ");
        WriteText(STDERR_FILENO, path.buf);
        WriteText(STDERR_FILENO, "\n");
    } else {
        // The folder is not writable: the report goes to stderr at least.
        WriteAll(STDERR_FILENO, head.buf, head.len);
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
}

// Builds a cause such as "Signal 11 SIGSEGV (Speicherzugriffsfehler)". The caught signal stays
// blocked while the handler runs, so the raise below takes effect with the default action once the
// handler returns.
void OnFatalSignal(int sig)
{
    if (gHandling == 0) {
        gHandling = 1;
        TFixedText cause;
        cause.Add("Signal ");
        cause.AddNumber(static_cast<unsigned long long>(sig));
        cause.Add(" ");
        cause.Add(SignalName(sig));
        WriteReport(cause.buf);
    }
    // Die of the same signal, so that the parent and the shell see the real cause.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Installed through std::set_terminate. The cause names the exception's demangled type and, for a
// std::exception, its what() text.
void OnTerminate()
{
    if (gHandling == 0) {
        gHandling = 1;
        std::string cause = "nicht abgefangene Ausnahme";
        // Yields null when no exception is active, and then the cause stays the bare text.
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            // __cxa_demangle returns a malloc'ed string, which is freed below; on a nonzero status
            // the mangled name is used instead.
            char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            cause += " ";
            cause += status == 0 && demangled != nullptr ? demangled : type->name();
            std::free(demangled);
        }
        if (std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is the only way to reach what(); an exception not derived from
                // std::exception adds nothing to the cause.
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                cause += ": ";
                cause += e.what();
            } catch (...) {
            }
        }
        WriteReport(cause.c_str());
    }
    ::signal(SIGABRT, SIG_DFL);
    // SIGABRT was set back to its default just before, so abort ends the process directly instead
    // of entering OnFatalSignal.
    std::abort();
}

} // namespace

// The folder and program text are stored on every call, but the handlers are installed only once.
void InstallCrashHandler(const std::string& folder, const std::string& programText)
{
    // Appends '/' so the prefix can be added directly; an empty folder stays empty.
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    CopyTruncated(gFolder, sizeof gFolder, dir);
    CopyTruncated(gProgram, sizeof gProgram, programText);

    // A later call returns here after updating gFolder and gProgram.
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // The first backtrace loads the unwinder, which allocates; do that now and not in the handler.
    void* frames[4];
    ::backtrace(frames, 4);

    // A static 64 KiB alternate stack. With SA_ONSTACK the handler runs on it even when the normal
    // stack is exhausted.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    // No extra signals are blocked during the handler; only the caught signal itself is held back,
    // because SA_NODEFER is absent.
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    std::set_terminate(OnTerminate);
}

#else

// Outside Unix no handler is installed, but TakeNewCrashReports still works.
void InstallCrashHandler(const std::string&, const std::string&)
{
}

#endif

// Both a missing folder and an unreadable folder give an empty result, because every error ends
// the loop quietly.
std::vector<std::string> TakeNewCrashReports(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind(kPrefix, 0) == 0 tests for the prefix. Only regular files ending in ".new"
        // qualify.
        if (name.rfind(kPrefix, 0) == 0 && it->path().extension() == kNewExt && it->is_regular_file(ec))
            found.push_back(it->path());
    }
    // The names carry the time, so their order is the order of the crashes.
    std::sort(found.begin(), found.end());
    std::vector<std::string> reports;
    for (const fs::path& p : found) {
        fs::path txt = p;
        txt.replace_extension(".txt");
        std::error_code renameError;
        // The error_code overload does not throw. When the rename fails, the old ".new" path is
        // returned and the same file comes back on the next call.
        fs::rename(p, txt, renameError);
        reports.push_back((renameError ? p : txt).string());
    }
    return reports;
}

} // namespace nimbora
