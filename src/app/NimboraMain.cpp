// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora, the program: [--data-dir DIR] creates the main window and runs the event loop.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "frame/CrashReport.h"
#include "frame/FormatSettings.h"
#include "ui/MainWindow.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTranslations.h"
#include "workflow/StartupPaths.h"

namespace {

// Usage text in German: printed to stdout for --help and to stderr after an argument that is not
// understood.
constexpr std::string_view kUsage =
    "Aufruf: nimbora [--data-dir ORDNER]\n"
    "  --data-dir ORDNER  Datenordner mit der ini-Datei und den Datensätzen\n"
    "  --help             diese Hilfe\n"
    "  --version          Programmversion\n";

// dataDir stays nullopt when --data-dir is not given; a given but empty folder is refused by
// ParseOptions.
struct TOptions {
    std::optional<std::string> dataDir;
    bool help = false;
    bool version = false;
};

// Answers nullopt after telling what is wrong.
std::optional<TOptions> ParseOptions(int argc, char** argv)
{
    TOptions options;
    // Arguments are read left to right, so a later --data-dir replaces an earlier one, and a
    // repeated flag is harmless.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--data-dir" && i + 1 < argc) {
            // Takes the next argument as the folder and skips over it; a --data-dir with nothing
            // after it matches no branch and is refused as unknown.
            options.dataDir = argv[++i];
        } else if (arg.rfind("--data-dir=", 0) == 0) {
            // "--data-dir=" has 11 characters, so "--data-dir=/srv/n" leaves "/srv/n".
            options.dataDir = std::string(arg.substr(11));
        } else {
            std::cerr << "nimbora: unbekannte Angabe: " << arg << "\n" << kUsage;
            return std::nullopt;
        }
    }
    // Catches both "--data-dir=" and an empty argument after --data-dir.
    if (options.dataDir && options.dataDir->empty()) {
        std::cerr << "nimbora: --data-dir braucht einen Ordner\n";
        return std::nullopt;
    }
    return options;
}

bool HasDisplay()
{
    // A set QT_QPA_PLATFORM counts as well, so a platform chosen through the environment can run
    // without DISPLAY or WAYLAND_DISPLAY.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace nimbora;
    const std::optional<TOptions> options = ParseOptions(argc, argv);
    if (!options)
        return 2;
    // Help and version are answered before the display check, so both work without a graphical
    // session.
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "nimbora " NIMBORA_VERSION "\n";
        return 0;
    }
    // Checked before QApplication is built, so the user gets this message and the pointer to
    // nimbora-cli.
    if (!HasDisplay()) {
        std::cerr << "nimbora: keine grafische Oberfläche gefunden (DISPLAY ist nicht gesetzt).\n"
                     "Ohne Oberfläche arbeitet das Kommandozeilenprogramm nimbora-cli mit denselben Daten.\n";
        return 1;
    }

    // Qt's own command-line options are not taken; its environment variables are.
    int qtArgc = 1;
    // Qt sees only argv[0]; qtArgc is passed by reference and lives until main returns, as
    // QApplication requires.
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("nimbora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Nimbora"));
    QApplication::setApplicationVersion(QStringLiteral(NIMBORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("nimbora"));
    QApplication::setWindowIcon(ProgramIcon());
    // Translations and the user's number format are set up before any window exists.
    InstallQtGermanTexts();
    InitUserFormat();

    TWorkflowOptions workflow;
    if (options->dataDir)
        workflow.sDataDir = *options->dataDir;
    // The crash handler is installed before the window is built and gets the folder that
    // ChooseDataDir resolves from the given one, or from an empty one.
    InstallCrashHandler(ChooseDataDir(workflow.sDataDir), "nimbora " NIMBORA_VERSION);

    TNimbora window(std::move(workflow));
    // A failed start ends the program with 1 without showing the window.
    if (!window.Started())
        return 1;
    window.show();
    return QApplication::exec();
}
