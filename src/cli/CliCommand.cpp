// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCommand.h"

#include <algorithm>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

namespace {
// A function-local static is built on first use, so the registrations in other files' static
// objects can run in any order without finding the vector unconstructed.
std::vector<TCliCommand>& Registry()
{
    static std::vector<TCliCommand> commands;
    return commands;
}
} // namespace

TCliArgs::TCliArgs(std::vector<std::string> args)
    : FArgs(std::move(args))
{
}

bool TCliArgs::Flag(const std::string& name)
{
    // Only the first occurrence is removed; a repeated flag leaves one behind, which ExpectEnd
    // then reports.
    const auto it = std::find(FArgs.begin(), FArgs.end(), name);
    if (it == FArgs.end())
        return false;
    FArgs.erase(it);
    return true;
}

std::string TCliArgs::Option(const std::string& name)
{
    const auto it = std::find(FArgs.begin(), FArgs.end(), name);
    if (it == FArgs.end())
        return {};
    // An empty value is a slip (an unset shell variable), never a choice: "" would stand for
    // "not given", or for the current folder.
    if (std::next(it) == FArgs.end() || std::next(it)->empty())
        throw EUsageError(name + " needs a value");
    std::string value = *std::next(it);
    // Removes the name and its value: ["--out", "a.xml", "x"] returns "a.xml" and leaves ["x"].
    FArgs.erase(it, std::next(it, 2));
    return value;
}

std::string TCliArgs::Positional(const std::string& what)
{
    // Picks the first argument not starting with "--". Options must therefore be taken before this
    // is called, or an option's value would be picked up as the positional. An empty string passes
    // this test and is refused below.
    const auto it =
        std::find_if(FArgs.begin(), FArgs.end(), [](const std::string& a) { return a.rfind("--", 0) != 0; });
    if (it == FArgs.end())
        throw EUsageError("missing " + what);
    if (it->empty())
        throw EUsageError(what + " needs a value");
    std::string value = *it;
    FArgs.erase(it);
    return value;
}

void TCliArgs::ExpectEnd() const
{
    if (!FArgs.empty())
        throw EUsageError("unexpected argument: " + ShortForMessage(FArgs.front()));
}

void RefuseNonFileTarget(const std::string& option, const std::string& path)
{
    // NotAFileText is empty for a missing path or a plain file, and otherwise gives the words that
    // end the message.
    if (const std::string kind = NotAFileText(path); !kind.empty())
        throw Exception(option + " \"" + path + "\" " + kind + ".");
}

const std::vector<TCliCommand>& Commands()
{
    return Registry();
}

TCliRegistration::TCliRegistration(TCliCommand cmd)
{
    // Runs during static initialisation; Commands() and the usage list follow the order in which
    // these run.
    Registry().push_back(std::move(cmd));
}

} // namespace nimbora::cli
