// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nimbora::test {

TTempDir::TTempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // Tries up to 100 random names under the system's temporary folder. create_directory returns
    // false when the name already exists, so a clash moves on to the next number instead of
    // sharing another run's folder. Other file-system errors throw from create_directory, and 100
    // clashes end in the runtime_error below.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("nimbora-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            FPath = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir()
{
    // Every call below takes this error_code, so the destructor never throws. Iteration stops at
    // the first error, and removal is tried anyway.
    std::error_code ec;
    // Read-only files or folders left by a test must not keep the folder alive.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Permissions are granted before increment(), so when the iterator then descends into a
        // folder, that folder can be read and its entries removed.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::File(const std::string& name) const
{
    return (FPath / name).string();
}

void UseBuildTreeUserFolders()
{
    setenv("XDG_DATA_HOME", NIMBORA_BINARY_DIR "/test-data-home", 1);
    setenv("XDG_CONFIG_HOME", NIMBORA_BINARY_DIR "/test-config-home", 1);
    setenv("XDG_CACHE_HOME", NIMBORA_BINARY_DIR "/test-cache-home", 1);
}

TScopedEnv::TScopedEnv(const char* name, const char* value)
    : FsName(name)
{
    // The old value is copied before it is changed. An unset variable leaves FsSaved empty, which
    // the destructor turns back into unsetenv.
    if (const char* old = std::getenv(name))
        FsSaved = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TScopedEnv::~TScopedEnv()
{
    if (FsSaved)
        setenv(FsName.c_str(), FsSaved->c_str(), 1);
    else
        unsetenv(FsName.c_str());
}

// By member order FTmp is set before FCache and restored after it. Both get the same folder.
TScopedTempFolder::TScopedTempFolder(const std::string& dir)
    : FTmp("TMPDIR", dir.c_str())
    , FCache("XDG_CACHE_HOME", dir.c_str())
{
}

std::string ReadFileBytes(const std::string& path)
{
    // Binary mode keeps the bytes as stored, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string TestLocales()
{
    // Initialised once per process, so the locales are compiled only at the first call. If the
    // script fails, the exception leaves the static uninitialised and the next call runs the
    // script again.
    static const std::string dir = [] {
        const std::string path = NIMBORA_BINARY_DIR "/locales";
        const TProcessResult r = RunProcess({"/bin/sh", NIMBORA_SOURCE_DIR "/tools/compile-locales.sh", path});
        if (r.exitCode != 0)
            throw std::runtime_error("cannot compile the test locales: " + r.err);
        return path;
    }();
    return dir;
}

std::vector<std::string> LocaleEnvironment(const std::string& locale)
{
    // Under the sanitizers: glibc keeps a locale's name from LOCPATH until the process ends.
    return {"LC_ALL=" + locale, "LANG=" + locale, "LOCPATH=" + TestLocales(),
            "LSAN_OPTIONS=suppressions=" NIMBORA_SOURCE_DIR "/tests/lsan.supp"};
}

double PointNumber(std::string_view text)
{
    // std::from_chars skips no blanks, so the start is moved past them. For all-blank text
    // find_first_not_of gives npos, which is clamped to size(); the empty range makes from_chars
    // fail and the call throw. Example: " 2.5 mm" starts at 1 and yields 2.5.
    const std::size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    double value = 0;
    // from_chars ignores the locale, so a decimal point reads the same under de_DE.UTF-8 as under
    // C.
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (ec != std::errc{})
        throw std::invalid_argument("no number: " + std::string(text));
    return value;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::string Data2010R(const std::string& name)
{
    std::string dir = NIMBORA_DATA_2010R;
    // Example: an empty name gives the data folder plus "/", and "a.csv" gives the data folder
    // plus "/a.csv".
    return name.empty() ? dir + "/" : dir + "/" + name;
}

std::vector<std::string> FolderNames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    // The iterator omits "." and "..", and throws when dir cannot be opened.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

namespace {

// Reads what a child's stdout and stderr pipes hold into their sinks; a pipe at its end is closed
// and set to -1. The bytes read, or -1 when poll fails or times out.
long ReadOutputs(int (&ends)[2], std::string* const (&sinks)[2], int timeoutMs)
{
    // A pipe already at its end has fd -1, which poll skips and leaves with revents 0.
    pollfd fds[2] = {{ends[0], POLLIN, 0}, {ends[1], POLLIN, 0}};
    // A timeoutMs of -1 waits without limit. A timeout (0) and an error (-1) both end the call
    // with -1.
    if (poll(fds, 2, timeoutMs) <= 0)
        return -1;
    long bytes = 0;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0)
            continue;
        char buf[4096];
        // Each ready pipe gets one read of at most 4096 bytes, so longer output takes further
        // calls.
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
            sinks[i]->append(buf, static_cast<std::size_t>(n));
            bytes += n;
        } else {
            // A read of 0 or less, such as end of file after POLLHUP, closes this end for good and
            // marks it -1.
            close(ends[i]);
            ends[i] = -1;
        }
    }
    return bytes;
}

} // namespace

TProcessResult RunProcess(const std::vector<std::string>& argv)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin is /dev/null, so it cannot wait for input. Its copies of the read ends are
    // closed, leaving only the write ends duplicated onto 1 and 2.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. The child
    // inherits this process's environment.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the write ends; otherwise the read ends would never reach
    // their end and the loop below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv.front());
    }

    TProcessResult result;
    int ends[2] = {outPipe[0], errPipe[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    // Both pipes are read in one loop, so a child that fills one pipe is not left blocked while
    // the other is being waited on.
    while (ends[0] >= 0 || ends[1] >= 0)
        if (ReadOutputs(ends, sinks, -1) < 0)
            break;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gets exitCode -1 and termSignal set. A normal exit leaves
    // termSignal 0.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.termSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

TChildProcess::TChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    int inPipe[2], outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the parent's pipe ends out of this child and any later one. dup2 onto 0, 1
    // and 2 gives the child copies without the flag.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);

    // A variable given here replaces the inherited one: with both, the child would read the first.
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    // Example: with env {"LANG=C"}, an inherited LANG=de_DE.UTF-8 is skipped and LANG=C is
    // appended after the kept entries.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return name(v) == name(*e); }))
            environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawn(&FPid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Only the parent's ends stay open: the write end of stdin and the read ends of stdout and
    // stderr.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    FIn = inPipe[1];
    FOut = outPipe[0];
    FErr = errPipe[0];
    if (rc != 0) {
        FPid = -1;
        throw std::runtime_error("cannot start " + argv.front());
    }
}

TChildProcess::~TChildProcess()
{
    if (FPid > 0) {
        // SIGKILL cannot be caught, so the waitpid that follows returns and reaps the child. After
        // Wait() FPid is -1 and this step is skipped.
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
    for (const int fd : {FIn, FOut, FErr})
        if (fd >= 0)
            close(fd);
}

bool TChildProcess::ReadSome(int timeoutMs)
{
    // Copies are passed so ReadOutputs can mark an ended pipe -1. Copying them back keeps that
    // state for the next call.
    int ends[2] = {FOut, FErr};
    std::string* sinks[2] = {&FResult.out, &FResult.err};
    const long bytes = ReadOutputs(ends, sinks, timeoutMs);
    FOut = ends[0];
    FErr = ends[1];
    // True only when bytes arrived. It is false on a timeout, a poll error, or a call that met
    // only pipe ends.
    return bytes > 0;
}

bool TChildProcess::WaitFor(const std::string& text, bool bStderr, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // This is a reference into FResult, so text appended by ReadSome is seen on the next check,
    // and text received before the call is found at once.
    const std::string& stream = bStderr ? FResult.err : FResult.out;
    while (stream.find(text) == std::string::npos) {
        // The loop gives up at the deadline, or when both pipes have ended and no more output can
        // come. Each ReadSome waits at most 100 ms, so with seconds 2 and a silent child it stops
        // after about 20 polls.
        if (std::chrono::steady_clock::now() >= end || (FOut < 0 && FErr < 0))
            return false;
        ReadSome(100);
    }
    return true;
}

void TChildProcess::Signal(int sig)
{
    if (FPid > 0)
        kill(FPid, sig);
}

void TChildProcess::CloseInput()
{
    // Closing the write end gives the child end of file on stdin. Repeated calls do nothing
    // further.
    if (FIn >= 0)
        close(FIn);
    FIn = -1;
}

TProcessResult TChildProcess::Wait()
{
    // Input is closed first so a child that reads stdin until end of file can finish; otherwise
    // the blocking reads below might never end.
    CloseInput();
    while (FOut >= 0 || FErr >= 0)
        ReadSome(-1);
    int status = 0;
    waitpid(FPid, &status, 0);
    // Marks the child as reaped, so the destructor sends no SIGKILL.
    FPid = -1;
    FResult.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return FResult;
}

std::string CliExecutable()
{
    return std::string(NIMBORA_BINARY_DIR) + "/src/cli/nimbora-cli";
}

} // namespace nimbora::test
