// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs, to look at on a real screen (through tools/gui-driver.sh):
//   dialog_showcase --location-add | --location-options | --place-search | --version-config |
//                   --about [TITLE]
// The place search answers from a test nginx ("Berlin", "Viele Orte"); settings go to a
// temporary value store. German number format, as on a German desktop.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <memory>

#include "PlaceAnswers.h"
#include "TestSupport.h"
#include "core/EditionCatalogue.h"
#include "frame/ValueStore.h"
#include "ui/AboutDialog.h"
#include "ui/LocationSettingsDialog.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTranslations.h"
#include "ui/VersionConfigDialog.h"

// Opens the one dialog that the first argument names, or the add-location dialog when no argument
// is given, and runs it modally. It prints the result on standard output so that a driver script
// can read it, and returns 0 whether the user confirmed or cancelled.
int main(int argc, char** argv)
{
    using namespace nimbora;
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Nimbora"));
    QApplication::setWindowIcon(ProgramIcon());
    InstallQtGermanTexts();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The temporary directory lives until main returns, so the store file inside it outlasts every
    // dialog; the file is named before InitSelfReg runs, the same order TStoreScope keeps.
    const test::TTempDir dir;
    SetValueStoreFileName(dir.File("nimbora.reg"));
    InitSelfReg("Nimbora", "");
    ResetVersions();
    const QStringList args = QApplication::arguments();
    const QString what = args.size() > 1 ? args[1] : QStringLiteral("--location-add");
    // The place server starts for every choice, not only for the place search, and stays up until
    // main ends.
    const auto server = std::make_unique<test::TPlaceServer>();

    if (what == QLatin1String("--location-add") || what == QLatin1String("--location-options")) {
        TKLocationData kld;
        kld.Init();
        const bool add = what == QLatin1String("--location-add");
        // For the options dialog the record gets a name, all three kinds of position and a remark,
        // so the dialog opens on set values; the add dialog starts from the Init record.
        if (!add) {
            kld.sLocation = "Kläranlage Süd";
            kld.SetCoords(32480000.25, 5603000.5);
            kld.SetTiles(12, 34);
            kld.SetLongLat(8.6629, 50.5794);
            kld.sRemark = "Regenrückhaltebecken\nBauabschnitt 2";
        }
        const bool ok =
            TKOSTRAEinstellungen::Dlg(nullptr, kld, {"Berlin"}, add ? "neuen Ort hinzufügen" : "", add, true);
        std::printf("%s %s %.7f %.7f\n", ok ? "OK" : "Abbruch", kld.sLocation.c_str(), kld.dLat, kld.dLong);
    } else if (what == QLatin1String("--place-search")) {
        TLocation place{"Berlin"};
        const bool ok = TKOSTRAOSM::Dlg(nullptr, place);
        std::printf("%s %s %.7f %.7f\n", ok ? "OK" : "Abbruch", place.sPlace.c_str(), place.dLat, place.dLon);
    } else if (what == QLatin1String("--version-config")) {
        bool active = true;
        TVersionConfig::Dlg(nullptr, dir.File("nimbora.ini"), active, "");
        std::printf("updater %d\n", active ? 1 : 0);
    } else if (what == QLatin1String("--about")) {
        // A second argument replaces the title; without one the title is built from
        // LastVersionName.
        TVersionKOSTRA::Dlg(args.size() > 2 ? args[2].toStdString() : "KOSTRA-DWD Version " + LastVersionName());
    }
    // Pairs with InitSelfReg above; it runs on every path, whichever dialog was shown.
    DoneSelfReg();
    return 0;
}
