// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-cli: the program's libraries behind a command line, for scripts and for users who
// work without the GUI.
#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "CliUserInterface.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/FormatSettings.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"

using namespace nimbora;
using namespace nimbora::cli;

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: nimbora-cli [--ini FILE] [--data-dir DIR] COMMAND [OPTIONS]\n"
           "       nimbora-cli --help | --version\n\ncommands:\n";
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
        // Before the command only: after it, "--version NAME" picks a dataset edition.
        if (a == "--version") {
            std::cout << "nimbora-cli " NIMBORA_VERSION "\n";
            return 0;
        }
        if (a != "--ini" && a != "--data-dir")
            break;
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw EUsageError(a + " needs a value");
        (a == "--ini" ? globals.sIniFile : globals.sDataDir) = args[++i];
    }
    // Refused before anything is read or written: the ini is replaced by rename when saved, which
    // would put a file in the place of a device, and a pipe would hang the reader.
    RefuseNonFileTarget("--ini", globals.sIniFile);
    if (const std::string kind = NotAFolderText(globals.sDataDir); !kind.empty())
        throw Exception("--data-dir \"" + globals.sDataDir + "\" " + kind + ".");
    if (i >= args.size())
        throw EUsageError("missing command");
    const std::string name = args[i];
    for (const auto& cmd : Commands()) {
        if (cmd.sName == name) {
            TCliArgs rest({args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()});
            const int code = cmd.run(globals, rest);
            // The files are written all the same, but a script must not take them for complete.
            return code == 0 && CliUI().WarningsShown() ? kExitDepthsMissing : code;
        }
    }
    throw EUsageError("unknown command: " + ShortForMessage(name));
}

} // namespace

int main(int argc, char** argv)
{
    // As the window's toolkit does: the C library in the user's locale. Nothing reads or writes a
    // number through it, so the files are the same in every locale.
    std::setlocale(LC_ALL, "");
    InitUserFormat();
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
