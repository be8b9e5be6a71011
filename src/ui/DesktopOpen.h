// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows files and web addresses in the desktop's default application. The launcher
// ("xdg-open" unless a test chose another) is started with an argument vector, never through
// a shell, so a name cannot turn into a command.
#include <QString>

class QUrl;

namespace nimbora {

// The file (made absolute, so that it cannot read as an option) in its default viewer. False
// when the launcher could not be started.
bool OpenFileInDesktop(const QString& path);
// An http or https address in the default browser; false for any other scheme or when the
// launcher could not be started.
bool OpenUrlInDesktop(const QUrl& url);

// The program that opens files and addresses; empty goes back to "xdg-open".
void SetDesktopLauncher(const QString& program);

} // namespace nimbora
