// SPDX-License-Identifier: GPL-3.0-or-later
// A program that crashes on purpose after installing the crash handler, so that the test can
// read the report it leaves: crash_child FOLDER segv|abort|exception.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/mman.h>

#include "frame/CrashReport.h"

void Throw()
{
    throw std::runtime_error("Absicht: nicht abgefangen");
}

// Exported (the executable is linked with -rdynamic), so its name shows in the stack trace.
// The calls go through pointers the compiler cannot see through: after a call it knows not to
// return, the return address would lie past the function's end and name no function.
extern "C" __attribute__((noinline)) void CrashHere(const char* mode)
{
    void (*volatile doAbort)() = std::abort;
    void (*volatile doThrow)() = Throw;
    const std::string m = mode;
    if (m == "segv") {
        // A page that may not be touched: a real access fault that no sanitizer stops first.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    } else if (m == "abort") {
        doAbort();
    } else if (m == "exception") {
        doThrow();
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    nimbora::InstallCrashHandler(argv[1], "crash_child 1.2.3");
    CrashHere(argv[2]);
    return 0;
}
