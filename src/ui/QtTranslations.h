// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program speaks German whatever the desktop's language: the texts Qt's own dialogs and
// buttons show (Ja, Nein, Abbrechen, Speichern unter ...) come from Qt's German translation
// (Debian package qt6-translations-l10n).
namespace nimbora {

// Installs Qt's German texts into the running application; false when they are not installed
// (Qt's English texts stay then).
bool InstallQtGermanTexts();

} // namespace nimbora
