// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the test executables: temporary folders, a user interface that records
// what it was told and answers from a script, and file helpers.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    // Path of `name` inside the folder, as a UTF-8 string.
    std::string File(const std::string& name) const;

private:
    std::filesystem::path FPath;
};

// The user's folders of the test programs, and of the programs they start: data, settings and
// cache ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME) in the build tree, never those of the
// one who runs the tests. Called first in main().
void UseBuildTreeUserFolders();

// Sets an environment variable (unsets it for nullptr) while it lives.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string FsName;
    std::optional<std::string> FsSaved;
};

// Points the process's temporary folder (TMPDIR) and the user's cache folder (XDG_CACHE_HOME) at
// `dir` while it lives, so that files the program writes there, such as the comparison file,
// cannot meet those of tests running in parallel.
class TScopedTempFolder {
public:
    explicit TScopedTempFolder(const std::string& dir);

private:
    TScopedEnv FTmp;
    TScopedEnv FCache;
};

std::string ReadFileBytes(const std::string& path);
// The names of the entries of a folder, sorted bytewise.
std::vector<std::string> FolderNames(const std::filesystem::path& dir);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The real DWD 2010R files in tests/data (with a trailing separator when `name` is empty).
std::string Data2010R(const std::string& name = {});
bool RunningAsRoot();
// The folder (for LOCPATH) that holds de_DE.UTF-8 and en_US.UTF-8, compiled into the build tree
// at the first call.
std::string TestLocales();
// The variables that run a program under `locale` ("C", "de_DE.UTF-8", "en_US.UTF-8") as a
// desktop session would: LC_ALL, LANG and LOCPATH.
std::vector<std::string> LocaleEnvironment(const std::string& locale);

// A number written with a decimal point at the start of `text` (after blanks), as std::stod reads
// it under the C locale, whatever the locale of the test run; raises when there is none.
double PointNumber(std::string_view text);

struct TProcessResult {
    int exitCode = -1;  // -1 when the process did not exit by itself
    int termSignal = 0; // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};
// Runs a program with an argument vector (no shell), stdin closed, and collects its output.
TProcessResult RunProcess(const std::vector<std::string>& argv);
// A program running beside the test, with its standard streams on pipes, for tests that talk to
// it while it runs (wait for a line, send a signal, close its input). Killed with the object.
class TChildProcess {
public:
    // `env` entries ("NAME=value") are added to the test's environment, replacing a variable of the same name.
    explicit TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Reads the program's output until `text` shows on stdout (or stderr) or `seconds` pass;
    // whether it showed.
    bool WaitFor(const std::string& text, bool bStderr, int seconds);
    void Signal(int sig);
    void CloseInput();
    // Waits for the end; exitCode is -1 when a signal ended the program.
    TProcessResult Wait();

private:
    bool ReadSome(int timeoutMs);

    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    int FErr = -1;
    TProcessResult FResult;
};

// The nimbora-cli executable of this build.
std::string CliExecutable();

} // namespace nimbora::test
