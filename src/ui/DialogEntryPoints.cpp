#include "DialogEntryPoints.h"

#include <QApplication>
#include <QMessageBox>

#include "ErrorDisplay.h"

namespace nimbora {

namespace {

// Until the dialogs are part of the program, their commands say so instead of opening them.
void ShowDialogNotAvailable(QWidget* owner, const QString& dialog)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    QStringLiteral("Der Dialog \"%1\" ist in dieser Programmversion noch nicht verfügbar.").arg(dialog),
                    QMessageBox::Ok, owner);
    ExecCentred(box, owner);
}

} // namespace

std::optional<TKLocationData> KOSTRAEinstellungenDlg(QWidget* owner, const TKLocationData&,
                                                     const std::vector<std::string>&, const std::string&, bool, bool)
{
    ShowDialogNotAvailable(owner, QStringLiteral("Ortseinstellungen"));
    return std::nullopt;
}

void VersionConfigDlg(QWidget* owner, const std::string&, bool&, const std::string&)
{
    ShowDialogNotAvailable(owner, QStringLiteral("Versionen konfigurieren"));
}

void VersionKOSTRADlg(QWidget* owner, const std::string&)
{
    ShowDialogNotAvailable(owner, QStringLiteral("Programminfo"));
}

} // namespace nimbora
