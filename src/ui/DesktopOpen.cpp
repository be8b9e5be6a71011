// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopOpen.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace nimbora {

namespace {

// The launcher chosen by SetDesktopLauncher; while it is empty, "xdg-open" is used.
QString& Launcher()
{
    static QString launcher;
    return launcher;
}

bool Launch(const QString& argument)
{
    const QString program = Launcher().isEmpty() ? QStringLiteral("xdg-open") : Launcher();
    // The launcher runs detached and is not waited for; false only when it could not be started.
    return QProcess::startDetached(program, {argument});
}

} // namespace

void SetDesktopLauncher(const QString& program)
{
    Launcher() = program;
}

bool OpenFileInDesktop(const QString& path)
{
    if (path.isEmpty())
        return false;
    // An absolute path starts with '/', so a file name like "-x" cannot be read as an option.
    return Launch(QFileInfo(path).absoluteFilePath());
}

bool OpenUrlInDesktop(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" is accepted too; invalid addresses and all
    // other schemes never reach the launcher.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // The fully encoded form percent-escapes characters such as spaces, so the address is passed
    // as a single argument.
    return Launch(url.toString(QUrl::FullyEncoded));
}

} // namespace nimbora
