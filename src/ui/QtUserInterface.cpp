// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>
#include <algorithm>
#include <limits>

#include "DesktopOpen.h"
#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "StatusBarProgress.h"
#include "frame/ErrorTextRing.h"
#include "frame/StringUtils.h"

namespace nimbora {

// Splits the filter at "|" into alternating caption and pattern fields and pairs them up:
// "PDF-Datei|*.pdf|Alle Dateien|*.*" gives four parts and the loop runs for i = 0 and i = 2.
QString ToQtFileFilter(const std::string& filter)
{
    const std::vector<std::string> parts = SplitString(filter, "|");
    QStringList filters;
    // The loop steps two parts at a time, and i + 1 must still be a valid index, so a trailing
    // caption with no pattern part is left out.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = QString::fromStdString(parts[i + 1]);
        // Several patterns of one filter, such as "*.csv;*.txt", become "*.csv *.txt", the
        // separator Qt expects inside the brackets.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(parts[i]), patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

TQtUserInterface::TQtUserInterface(QWidget* owner)
    : FOwner(owner)
{
}

void TQtUserInterface::Message(const std::string& text, TMessageKind kind)
{
    // Errors never reach a message box here; their text goes to the error display through the
    // error-text ring.
    if (kind == TMessageKind::Error) {
        ShowErrorMessage(ToRingPChar(text));
        return;
    }
    const QMessageBox::Icon icon = kind == TMessageKind::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
    QMessageBox box(icon, QApplication::applicationDisplayName(), QString(), QMessageBox::Ok, FOwner);
    SetFittingText(box, QString::fromStdString(text));
    ExecCentred(box, FOwner);
}

bool TQtUserInterface::Question(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, FOwner);
    box.setEscapeButton(QMessageBox::No);
    return ExecCentred(box, FOwner) == QMessageBox::Yes;
}

std::optional<std::string> TQtUserInterface::SaveFileName(const std::string& filter, const std::string& sProposed)
{
    // With no proposal, the dialog opens on the process's current working folder.
    const QString start = sProposed.empty() ? QDir::currentPath() : QString::fromStdString(sProposed);
    QFileDialog dialog(FOwner, QString(), start, ToQtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The Qt-drawn dialog is needed for the QTreeView lookup below, because only it is built from
    // Qt widgets that findChild can reach.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // Room for the file list, whose columns Qt's own sizes cut short ("Ver...nis").
    dialog.resize(ScaleDpi(760, FOwner), ScaleDpi(480, FOwner));
    if (auto* list = dialog.findChild<QTreeView*>()) {
        // Every column is first sized to its contents, then the first column is set to stretch
        // into the remaining width; the second call overrides the first for that column.
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Both a cancel and an accepted dialog without a selected file give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

void TQtUserInterface::OpenFile(const std::string& path)
{
    // A failed hand-over to the desktop becomes a warning that names the path.
    if (!OpenFileInDesktop(QString::fromStdString(path)))
        Message("Die Datei konnte nicht angezeigt werden:\n" + path, TMessageKind::Warning);
}

} // namespace nimbora
