// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowView.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <limits>

#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "GuiThread.h"
#include "MainWindow.h"
#include "StatusBarProgress.h"

namespace nimbora {

namespace {

// Narrows a 64-bit count to the int range the status bar works in. Negative values become 0 and
// values past INT_MAX become INT_MAX, so 3'000'000'000 is shown as 2'147'483'647.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Signals are blocked, so refilling does not fire the box's selection handlers. The box ends with
// no selection (-1), and a ShowXSelection call is needed to pick an entry.
void FillPickList(QComboBox* box, const std::vector<std::string>& names)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& name : names)
        box->addItem(Q(name));
    box->setCurrentIndex(-1);
}

// An index outside the box, -1 included, clears the selection rather than keeping the old one. For
// example, index 5 in a box of 3 entries gives -1. Signals are blocked, so a selection made here
// is not reported as the user's choice.
void SelectInPickList(QComboBox* box, int index)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

// Black, and any value not listed, falls through to plain black.
QColor LogLineColor(TLogColor color)
{
    switch (color) {
    case TLogColor::Red: return QColor(0xc0, 0x00, 0x00);
    case TLogColor::Yellow: return QColor(0x9a, 0x6e, 0x00);
    case TLogColor::Green: return QColor(0x00, 0x7a, 0x1f);
    case TLogColor::Black: break;
    }
    return QColor(Qt::black);
}

// FControls is a reference, so the controls struct passed in must outlive the view.
TNimboraView::TNimboraView(TNimbora& window, const TNimboraControls& controls)
    : FWindow(window)
    , FControls(controls)
    , FUserInterface(std::make_unique<TQtUserInterface>(&window))
{
}

TNimboraView::~TNimboraView() = default;

// Every public method goes through here. The lambdas capture the arguments by reference, which
// holds only because the caller waits until the work has run on the GUI thread. The return value
// is whatever the work returns.
template <class Work>
auto TNimboraView::OnGui(Work&& work)
{
    return RunOnThreadOf(&FWindow, std::forward<Work>(work));
}

// ---- the user interface of the layers below -------------------------------------------------------

void TNimboraView::Message(const std::string& text, TMessageKind kind)
{
    OnGui([&] { FUserInterface->Message(text, kind); });
}

bool TNimboraView::Question(const std::string& text)
{
    return OnGui([&] { return FUserInterface->Question(text); });
}

std::optional<std::string> TNimboraView::SaveFileName(const std::string& filter, const std::string& sProposed)
{
    return OnGui([&] { return FUserInterface->SaveFileName(filter, sProposed); });
}

void TNimboraView::OpenFile(const std::string& path)
{
    OnGui([&] { FUserInterface->OpenFile(path); });
}

// ---- lists and texts ----------------------------------------------------------------------------------

void TNimboraView::ShowVersionList(const std::vector<std::string>& names)
{
    OnGui([&] { FillPickList(FControls.cbVersion, names); });
}

void TNimboraView::ShowVersionSelection(int index)
{
    OnGui([&] { SelectInPickList(FControls.cbVersion, index); });
}

void TNimboraView::ShowLocationList(const std::vector<std::string>& names)
{
    OnGui([&] { FillPickList(FControls.cbLocations, names); });
}

void TNimboraView::ShowLocationSelection(int index)
{
    OnGui([&] { SelectInPickList(FControls.cbLocations, index); });
}

// clearContents drops the old items but keeps the columns. The row count follows the name list,
// and each name goes into column 0. Its tool tip repeats the text, so a name cut off by the column
// width can still be read in full.
void TNimboraView::ShowUpdateList(const std::vector<std::string>& names)
{
    OnGui([&] {
        QTableWidget* list = FControls.lvUpdates;
        const QSignalBlocker quiet(list);
        list->clearContents();
        list->setRowCount(static_cast<int>(names.size()));
        for (int row = 0; row < list->rowCount(); ++row) {
            auto* item = new QTableWidgetItem(Q(names[static_cast<std::size_t>(row)]));
            item->setToolTip(item->text());
            list->setItem(row, 0, item);
        }
    });
}

// Each log line becomes one text block in its own colour. insertBlock runs only between lines, so
// no empty line follows the last one.
void TNimboraView::ShowLog(const std::vector<TMemoLine>& lines)
{
    OnGui([&] {
        QPlainTextEdit* log = FControls.mmLog;
        log->clear();
        QTextCursor cursor(log->document());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            QTextCharFormat format;
            format.setForeground(LogLineColor(lines[i].clColor));
            cursor.insertText(Q(lines[i].sText), format);
        }
    });
}

void TNimboraView::ShowVersionNote(const std::string& text)
{
    // Line ends of the form "\r\n" become plain "\n", so the label breaks the line without stray
    // characters.
    OnGui([&] {
        QString note = Q(text);
        note.remove(QLatin1Char('\r'));
        FControls.lblVersion->setText(note);
    });
}

void TNimboraView::ShowCaption(const std::string& text)
{
    OnGui([&] { FWindow.setWindowTitle(Q(text)); });
}

// The text is built on the calling thread: a heading, then one line per warning. Message then
// carries it to the GUI thread.
void TNimboraView::ShowExportWarnings(const std::vector<TReadWarning>& warnings)
{
    std::string text = "Die Datei wurde geschrieben, aber ohne diese Werte:";
    for (const TReadWarning& warning : warnings)
        text += "\n" + warning.Text();
    Message(text, TMessageKind::Warning);
}

// ---- the status bar -----------------------------------------------------------------------------------

void TNimboraView::ShowStatusText(const std::string& text, bool bWidenToText)
{
    OnGui([&] {
        TVemoStatusBar* bar = FControls.sbUpdate;
        const QString shown = Q(text);
        // A text that does not fit (what the start waits for) widens the panel as well.
        const int needed = QFontMetrics(bar->font()).horizontalAdvance(shown) + ScaleDpi(8, &FWindow);
        if (bWidenToText || needed > bar->PanelWidth(kStatusTextPanel))
            bar->SetPanelWidth(kStatusTextPanel, needed);
        bar->SetPanelText(kStatusTextPanel, shown);
    });
}

void TNimboraView::ShowStepCounter(const std::string& text)
{
    OnGui([&] { FControls.sbUpdate->SetPanelText(kStepCounterPanel, Q(text)); });
}

void TNimboraView::ProgressStart(std::int64_t iMax)
{
    // The maximum passes through ClampToInt, so a 64-bit total never overflows the progress range.
    OnGui([&] { TBStatusBarInit(FControls.sbUpdate, ClampToInt(iMax), "", kStatusTextPanel, true, 0, false); });
}

void TNimboraView::ProgressPosition(std::int64_t iPosition)
{
    OnGui([&] { TBStatusBarProgress(FControls.sbUpdate, ClampToInt(iPosition), "", 0); });
}

void TNimboraView::ProgressEnd()
{
    OnGui([&] { TBStatusBarDone(FControls.sbUpdate, kStatusTextPanel); });
}

// ---- actions and window -------------------------------------------------------------------------------

void TNimboraView::EnableActions(const TActionStates& states)
{
    OnGui([&] { FWindow.SetActionStates(states); });
}

// ---- questions and dialogs ----------------------------------------------------------------------------

bool TNimboraView::Confirm(const std::string& text)
{
    // Yes is the default, and Escape maps to No, so closing the box counts as a refusal. Only an
    // explicit Yes returns true.
    return OnGui([&] {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), Q(text),
                        QMessageBox::Yes | QMessageBox::No, &FWindow);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return ExecCentred(box) == QMessageBox::Yes;
    });
}

std::optional<TKLocationData> TNimboraView::EditLocation(const TKLocationData& kld,
                                                         const std::vector<std::string>& takenNames,
                                                         const std::string& sCaption, bool bCanAlwaysCancel,
                                                         bool bHasConnection)
{
    return OnGui([&] {
        return FWindow.Dialogs().editLocation(&FWindow, kld, takenNames, sCaption, bCanAlwaysCancel, bHasConnection);
    });
}

void TNimboraView::EditVersionConfig(const std::string& sIniFile, bool& bActive, const std::string& sVersion)
{
    // bActive is written by the dialog on the GUI thread while the caller waits, so the caller
    // sees the new value when this returns.
    OnGui([&] { FWindow.Dialogs().versionConfig(&FWindow, sIniFile, bActive, sVersion); });
}

std::optional<TImportSource> TNimboraView::AskImportSource(const std::vector<std::string>& editions,
                                                           const std::string& sEdition)
{
    return OnGui([&] { return FWindow.Dialogs().importSource(&FWindow, editions, sEdition); });
}

// ---- stored settings: the window's own values ----------------------------------------------------------

std::int32_t TNimboraView::ReadStoredInteger(const std::string& name, std::int32_t def)
{
    // All six stored-value accessors go through the window's GetRegKey or SetRegKey on the GUI
    // thread, each with the same final argument.
    return OnGui([&] { return FWindow.GetRegKey(name, def, true); });
}

bool TNimboraView::ReadStoredBool(const std::string& name, bool def)
{
    return OnGui([&] { return FWindow.GetRegKey(name, def, true); });
}

std::string TNimboraView::ReadStoredText(const std::string& name, const std::string& def)
{
    return OnGui([&] { return FWindow.GetRegKey(name, def, true); });
}

void TNimboraView::WriteStoredInteger(const std::string& name, std::int32_t value)
{
    OnGui([&] { FWindow.SetRegKey(name, value, true); });
}

void TNimboraView::WriteStoredBool(const std::string& name, bool value)
{
    OnGui([&] { FWindow.SetRegKey(name, value, true); });
}

void TNimboraView::WriteStoredText(const std::string& name, const std::string& value)
{
    OnGui([&] { FWindow.SetRegKey(name, value, true); });
}

} // namespace nimbora
