// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the controller's files share and nothing else sees: the texts of the window, the names of
// the stored settings, small helpers, and the guards of the long operations.
#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "workflow/WorkflowController.h"

namespace nimbora {
inline const TMemoLine kNoServer{"Es konnte kein Server gefunden werden!", TLogColor::Red};
inline const TMemoLine kOffline{"Internetfunktionen sind deaktiviert!", TLogColor::Yellow};
inline const TMemoLine kServerFound{"Der Server wurde gefunden!", TLogColor::Green};
inline const TMemoLine kServerNotAsked{"Der Server wurde nicht gefragt (mit Esc übersprungen).", TLogColor::Yellow};
inline const TMemoLine kNoDatasets{"Keine Datensätze: Im Datenordner liegen keine, und kein Server ist erreichbar.",
                                   TLogColor::Red};
inline const TMemoLine kHowToGetDatasets{
    "Abhilfe: Datei > Datensätze importieren... (anderswo geladene Dateien), oder mit "
    "Internetverbindung neu starten und Daten aktualisieren.",
    TLogColor::Black};
inline constexpr const char* kWaitForVersionServers = "Warte auf die Server der Versionen ... (Esc: ohne sie weiter)";
inline constexpr const char* kWaitForListing = "Warte auf die Dateiliste des Servers ... (Esc: ohne sie weiter)";
inline const TMemoLine kNoLocation{"Die Daten zur Ortsangabe sind unvollständig!", TLogColor::Red};
inline const TMemoLine kUpdatesAvailable{"Es sind DWD-Aktualisierungsdaten verfügbar!", TLogColor::Red};
inline const TMemoLine kUpToDate{"Alle DWD-Daten sind aktuell!", TLogColor::Green};

inline constexpr const char* kNoVersion = "<keine>";
inline constexpr const char* kVersionNote =
    "Auswertung von: DWD Climate Data Center (CDC), Raster der Wiederkehrintervalle für Starkregen "
    "(Bemessungsniederschläge) in Deutschland (KOSTRA-DWD), Version %s.\r\n\r\nzur ingenieurtechnischen "
    "Dimensionierung wasserwirtschaftlicher Bauwerke.";
inline constexpr const char* kCaption = "KOSTRA-DWD Version ";
inline constexpr const char* kNoIniFile = "Konfigurationsdatei konnte nicht gefunden werden!";
inline constexpr const char* kExportCancelled = "Der Export wurde abgebrochen!";
inline constexpr const char* kExportFinished = "Der Export der Daten wurde beendet!";

// The stored settings of the main window.
inline constexpr const char* kStoredVersion = "curversion";
inline constexpr const char* kStoredVersionName = "curversionname";
inline constexpr const char* kStoredUpdater = "updater";
// The folder the last export went into, where the next save dialog opens.
inline constexpr const char* kStoredExportFolder = "exportfolder";

inline std::string ReplaceFirst(std::string text, const std::string& placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

inline int IndexOf(const std::vector<std::string>& list, const std::string& text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A coordinate in the log; one that could not be read from the ini is said so.
inline std::string ShownNumber(double d)
{
    return std::isnan(d) ? std::string("nicht lesbar") : FloatToStr(d, UserFormat());
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(ToPath(path), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad())
        throw EFileError("Die Datei \"" + path + "\" kann nicht gelesen werden.");
    return bytes;
}

// However an operation that changes what the window shows is left by an error, the window then
// shows the state that results: lists, log and actions (the operation refreshes at its own end).
class TRefreshOnError {
public:
    explicit TRefreshOnError(TNimboraController& controller)
        : FController(controller)
        , FiExceptions(std::uncaught_exceptions())
    {
    }
    ~TRefreshOnError()
    {
        if (std::uncaught_exceptions() <= FiExceptions)
            return;
        try {
            FController.Refresh();
        } catch (...) {
            // The error that is on its way matters more.
        }
    }
    TRefreshOnError(const TRefreshOnError&) = delete;
    TRefreshOnError& operator=(const TRefreshOnError&) = delete;

private:
    TNimboraController& FController;
    int FiExceptions;
};

// Ends the progress run of a long operation however the operation ends: a run that fails or is
// stopped before its last report still enables the window and ends the bar.
class TRunGuard {
public:
    explicit TRunGuard(TProgressDisplay& progress)
        : FProgress(progress)
    {
    }
    ~TRunGuard() { FProgress.EndRun(); }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;

private:
    TProgressDisplay& FProgress;
};

} // namespace nimbora
