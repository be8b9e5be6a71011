// SPDX-License-Identifier: GPL-3.0-or-later
// main of the GUI test executables: a QApplication around GoogleTest. Without a platform chosen
// the windows are drawn off-screen, so the tests need no display (CTest sets it too).
#include <QApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ui/QtTranslations.h"

int main(int argc, char** argv)
{
    nimbora::test::UseBuildTreeUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Nimbora"));
    // As the program does: Qt's dialogs and buttons in German.
    nimbora::InstallQtGermanTexts();
    return RUN_ALL_TESTS();
}
