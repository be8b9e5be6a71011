// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogEntryPoints.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>

#include "AboutDialog.h"
#include "LocationSettingsDialog.h"
#include "VersionConfigDialog.h"

namespace nimbora {

std::optional<TKLocationData> KOSTRAEinstellungenDlg(QWidget* owner, const TKLocationData& kld,
                                                     const std::vector<std::string>& takenNames,
                                                     const std::string& sCaption, bool bCanAlwaysCancel,
                                                     bool bHasConnection)
{
    // The dialog edits a copy, so the caller's `kld` stays untouched, also when the user cancels.
    TKLocationData edited = kld;
    if (!TKOSTRAEinstellungen::Dlg(owner, edited, takenNames, sCaption, bCanAlwaysCancel, bHasConnection))
        return std::nullopt;
    return edited;
}

void VersionConfigDlg(QWidget* owner, const std::string& sIniFile, bool& bActive, const std::string& sVersion)
{
    TVersionConfig::Dlg(owner, sIniFile, bActive, sVersion);
}

void VersionKOSTRADlg(QWidget* owner, const std::string& sCaption)
{
    TVersionKOSTRA::Dlg(sCaption, owner);
}

std::optional<TImportSource> ImportSourceDlg(QWidget* owner, const std::vector<std::string>& editions,
                                             const std::string& sEdition)
{
    const QString caption = QStringLiteral("Datensätze importieren");
    // Starts in the user's home folder; an empty answer means the folder dialog was cancelled.
    const QString folder = QFileDialog::getExistingDirectory(owner, caption, QDir::homePath());
    if (folder.isEmpty())
        return std::nullopt;
    // The path takes the platform's separators; an edition that is already selected ends the
    // questions here.
    TImportSource source{QDir::toNativeSeparators(folder).toStdString(), sEdition};
    if (!source.sEdition.empty())
        return source;
    QStringList names;
    for (const std::string& name : editions)
        names << QString::fromStdString(name);
    // With no edition to offer, the import is cancelled even though a folder was chosen.
    if (names.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The list starts on the last edition and cannot be edited, so an accepted answer is one of
    // `editions`.
    const QString chosen = QInputDialog::getItem(owner, caption, QStringLiteral("Version der Dateien:"), names,
                                                 static_cast<int>(names.size()) - 1, false, &ok);
    if (!ok)
        return std::nullopt;
    source.sEdition = chosen.toStdString();
    return source;
}

} // namespace nimbora
