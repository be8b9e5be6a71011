// nimbora-cli: the program's libraries behind a command line, for scripts and for users who
// work without the GUI.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "CliUserInterface.h"
#include "frame/FormatSettings.h"
#include "frame/Progress.h"

using namespace nimbora;
using namespace nimbora::cli;

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: nimbora-cli [--ini FILE] [--data-dir DIR] COMMAND [OPTIONS]\n\ncommands:\n";
    for (const auto& cmd : Commands())
        out << "  " << cmd.sUsage << '\n';
}

int Run(std::vector<std::string> args)
{
    TCliGlobals globals;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (a != "--ini" && a != "--data-dir")
            break;
        if (i + 1 >= args.size())
            throw EUsageError(a + " needs a value");
        (a == "--ini" ? globals.sIniFile : globals.sDataDir) = args[++i];
    }
    if (i >= args.size())
        throw EUsageError("missing command");
    const std::string name = args[i];
    for (const auto& cmd : Commands()) {
        if (cmd.sName == name) {
            TCliArgs rest({args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()});
            return cmd.run(globals, rest);
        }
    }
    throw EUsageError("unknown command: " + name);
}

} // namespace

int main(int argc, char** argv)
{
    InitProcessFormat();
    InstallStopSignals();
    TScopedUserInterface ui(CliUI());
    try {
        return Run({argv + 1, argv + argc});
    } catch (const EUsageError& e) {
        std::cerr << "nimbora-cli: " << e.what() << "\n\n";
        PrintUsage(std::cerr);
        return kExitUsage;
    } catch (const EDataFolderInUse& e) {
        std::cerr << "nimbora-cli: " << e.what() << " Es wurde nichts geändert.\n";
        return kExitDataFolderInUse;
    } catch (const EStopped&) {
        std::cerr << EStopped::kText << '\n';
        return kExitStopped;
    } catch (const std::exception& e) {
        std::cerr << "nimbora-cli: " << e.what() << '\n';
        return kExitError;
    }
}
