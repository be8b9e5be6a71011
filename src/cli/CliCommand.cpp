#include "CliCommand.h"

#include <algorithm>

namespace nimbora::cli {

namespace {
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
    if (std::next(it) == FArgs.end())
        throw EUsageError(name + " needs a value");
    std::string value = *std::next(it);
    FArgs.erase(it, std::next(it, 2));
    return value;
}

std::string TCliArgs::Positional(const std::string& what)
{
    const auto it =
        std::find_if(FArgs.begin(), FArgs.end(), [](const std::string& a) { return a.rfind("--", 0) != 0; });
    if (it == FArgs.end())
        throw EUsageError("missing " + what);
    std::string value = *it;
    FArgs.erase(it);
    return value;
}

void TCliArgs::ExpectEnd() const
{
    if (!FArgs.empty())
        throw EUsageError("unexpected argument: " + FArgs.front());
}

const std::vector<TCliCommand>& Commands()
{
    return Registry();
}

TCliRegistration::TCliRegistration(TCliCommand cmd)
{
    Registry().push_back(std::move(cmd));
}

} // namespace nimbora::cli
