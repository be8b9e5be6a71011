// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Crash reports: when the process dies of a fatal signal or an uncaught exception, a report
// with the cause and a stack trace is written into a folder, and the next start can tell the
// user where it lies.
#include <string>
#include <vector>

namespace nimbora {

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on a stack of its own, so a stack
// overflow is caught too) and uncaught exceptions. Each writes
// "<folder>/nimbora-crash-<unix time>-<pid>.new" with `programText` (name and version), the
// cause and the stack trace, names the file on stderr and ends the process as the signal
// would have. Call once, early; a later call only changes the folder and the text.
void InstallCrashHandler(const std::string& folder, const std::string& programText);

// The reports in `folder` that no start has announced yet, oldest first: each is renamed from
// ".new" to ".txt" and its new path returned (the old path when the rename fails).
std::vector<std::string> TakeNewCrashReports(const std::string& folder);

} // namespace nimbora
