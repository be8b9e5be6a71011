// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorDisplay.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "frame/ErrorTextRing.h"
#include "frame/TextEncoding.h"

namespace nimbora {

void ShowErrorMessage(const char* cp1252Text)
{
    // A null text shows an empty box.
    const std::string utf8 = Cp1252ToUtf8(cp1252Text != nullptr ? cp1252Text : "");
    // The active window, possibly none, becomes the box's parent and the reference for centring.
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), QString(), QMessageBox::Ok, owner);
    SetFittingText(box, QString::fromStdString(utf8));
    ExecCentred(box, owner);
}

void SetFittingText(QMessageBox& box, const QString& text)
{
    // About what a box of the usual font holds on a 768-pixel screen with its buttons.
    constexpr int kMaxLines = 15;
    constexpr qsizetype kMaxChars = 1500;
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line breaks are counted once CRLF pairs have become single newlines; a short text goes in as
    // given, with its own line ends.
    if (normal.count(QLatin1Char('\n')) < kMaxLines && normal.size() <= kMaxChars) {
        box.setText(text);
        return;
    }
    // The first paragraph ends at the first blank line, or else at the first line break; failing
    // both, it is the whole text.
    qsizetype end = normal.indexOf(QStringLiteral("\n\n"));
    if (end < 0)
        end = normal.indexOf(QLatin1Char('\n'));
    const QString paragraph = end < 0 ? normal : normal.left(end);
    // Keeps at most 500 characters, a third of the limit, with an ellipsis only where something
    // was cut; the details hold the whole normalised text.
    QString summary = paragraph.left(kMaxChars / 3);
    if (summary.size() < paragraph.size())
        summary += QChar(0x2026);
    box.setText(summary);
    box.setInformativeText(QStringLiteral("Die ganze Meldung steht in den Details."));
    box.setDetailedText(normal);
}

void ShowHandlerError(const std::string& where, const std::exception& e)
{
    ShowErrorMessage(ToRingPChar(where + ": " + e.what()));
}

void CentreOnScreen(QWidget* window, const QWidget* reference)
{
    const QScreen* screen = nullptr;
    if (reference != nullptr)
        screen = reference->screen();
    if (screen == nullptr)
        screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The available area leaves out task bars and docks, and the frame size includes the title
    // bar, so the whole window comes to the middle.
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

namespace {

// A message box sizes itself only while it is being shown; this keeps it centred through
// every size change until it is on the screen.
class TCentreWhileShowing final : public QObject {
public:
    // The window becomes the filter's parent, so the filter is deleted with it even if the window
    // is never shown.
    TCentreWhileShowing(QWidget* window, const QWidget* reference)
        : QObject(window)
        , FReference(reference)
    {
        window->installEventFilter(this);
        CentreOnScreen(window, reference);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize) {
            CentreOnScreen(window, FReference);
        } else if (event->type() == QEvent::ShowToParent) {
            // Once the window is shown, the filter detaches itself and is deleted later rather
            // than inside its own event handling.
            window->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets every event reach the window as usual.
        return false;
    }

private:
    const QWidget* FReference;
};

} // namespace

int ExecCentred(QDialog& dialog, const QWidget* reference)
{
    // No pointer is kept: the dialog owns the filter.
    new TCentreWhileShowing(&dialog, reference);
    return dialog.exec();
}

} // namespace nimbora
