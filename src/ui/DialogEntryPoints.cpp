// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogEntryPoints.h"

#include "AboutDialog.h"
#include "LocationSettingsDialog.h"
#include "VersionConfigDialog.h"

namespace nimbora {

std::optional<TKLocationData> KOSTRAEinstellungenDlg(QWidget* owner, const TKLocationData& kld,
                                                     const std::vector<std::string>& takenNames,
                                                     const std::string& sCaption, bool bCanAlwaysCancel,
                                                     bool bHasConnection)
{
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

} // namespace nimbora
