// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of nimbora-cli. Each command lives in a file of its own and registers itself
// with a static TCliRegistration; main parses the global options and dispatches.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nimbora::cli {

// Options before the command name, shared by every command.
struct TCliGlobals {
    std::string sIniFile; // empty: the program's start-up rules decide
    std::string sDataDir; // empty: the program's data folder
};

// Wrong use of the tool: exit code 1 with the usage text.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit codes besides 0: 1 wrong use, 2 an error, 3 some downloads failed (update), 4 the data
// folder is in use by another instance, 5 done, but depths are missing (a "Warnung: " line each
// on stderr), 130 stopped by Ctrl+C or SIGTERM.
inline constexpr int kExitUsage = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitDownloadsFailed = 3;
inline constexpr int kExitDataFolderInUse = 4;
inline constexpr int kExitDepthsMissing = 5;
inline constexpr int kExitStopped = 130;

// The command's arguments after its name, with helpers that take options out of them.
class TCliArgs {
public:
    explicit TCliArgs(std::vector<std::string> args);
    // Removes "--name" and answers whether it was there.
    bool Flag(const std::string& name);
    // Removes "--name VALUE" and returns VALUE; empty when absent; EUsageError without a value
    // or with an empty one.
    std::string Option(const std::string& name);
    // Removes and returns the next argument that is not an option; EUsageError when none or
    // when it is empty.
    std::string Positional(const std::string& what);
    // EUsageError when anything is left over.
    void ExpectEnd() const;

private:
    std::vector<std::string> FArgs;
};

struct TCliCommand {
    std::string sName;
    std::string sUsage; // one line: "versions [--json]"
    // Returns the exit code; raises EUsageError for wrong use, anything else for errors.
    std::function<int(const TCliGlobals&, TCliArgs&)> run;
};

const std::vector<TCliCommand>& Commands();

// Raises nimbora::Exception, before anything is written, when `path` names a folder, a pipe or a
// device (`option` names it in the message): a pipe would hang the export, a device would be
// written to or replaced. Nothing there, or a plain file, passes.
void RefuseNonFileTarget(const std::string& option, const std::string& path);

struct TCliRegistration {
    explicit TCliRegistration(TCliCommand cmd);
};

} // namespace nimbora::cli
