// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar of a window with text panels and a progress display in its first panel: a bar
// filled in proportion to the progress with the percentage in its middle and, when there is
// room, the estimated remaining time ("40 %, noch: 1m 30s").
//
// A run drives it with four functions:
//   TBStatusBarInit(bar, count, "", 1, true, 0, false);   // progress mode, panel 0 painted
//   TBStatusBarProgress(bar, position, "", 0);             // for each step (repaints only on change)
//   TBStatusBarDone(bar, 1);                               // back to text, panel 1 emptied
//   TBStatusBarMessage(bar, "beziehe a.zip...", 1);        // a text into a panel (-1: the last)
// Errors are shown through the error display ("TBStatusBarInit: ...") and never raised.
// The Cancel button is shown with SetCancelVisible during a run; it emits CancelRequested.
#include <QStatusBar>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/DateTimeUtils.h"
#include "frame/TimeLeft.h"

class QFontMetrics;
class QPainter;
class QPushButton;

namespace nimbora {

enum class TStatusPanelStyle { psText, psOwnerDraw };

// The progress state of a bar between TBStatusBarInit and TBStatusBarDone.
struct TStatusBarData {
    int prozentBar = 0;                                     // current percentage, 0 ... 100
    int prozentBarOld = -1;                                 // percentage last painted
    int maxAnzahl = 0;                                      // the count that is 100 %
    TStatusPanelStyle OldSytle = TStatusPanelStyle::psText; // style of panel 0 before
    TZeitAbschRec rr;                                       // remaining-time estimator
    bool bMitZeitAbschaetzung = false;
    double dSizeAll = 0;        // total size of the work, 0 when unknown
    std::string sTime;          // last remaining-time text, empty when none
    bool FbWithoutText = false; // the bar without percentage and time
};

class TStatusPanel;

class TVemoStatusBar : public QStatusBar {
    Q_OBJECT

public:
    // Panels of the given widths in design pixels (96 per inch), from the left; the last one
    // also takes the room that is left.
    explicit TVemoStatusBar(QWidget* parent = nullptr, const std::vector<int>& designWidths = {50, 250, 50});
    ~TVemoStatusBar() override;

    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    QString PanelText(int panel) const;
    // Sets the text and switches the panel to text style.
    void SetPanelText(int panel, const QString& text);
    TStatusPanelStyle PanelStyle(int panel) const;
    void SetPanelStyle(int panel, TStatusPanelStyle style);
    int PanelWidth(int panel) const;
    // Width in (logical) pixels. A panel before the last gets less when the bar is too narrow
    // for it beside the others and the Cancel button (its text is then shortened in the middle),
    // and the width asked for again once there is room.
    void SetPanelWidth(int panel, int pixels);
    QWidget* PanelWidget(int panel) const;
    // Paints the panel now, not through the event queue.
    void RepaintPanel(int panel);

    // A bar in simple mode shows one text over its whole width instead of its panels.
    bool SimplePanel() const { return FbSimplePanel; }
    void SetSimplePanel(bool simple);
    QString SimpleText() const;
    void SetSimpleText(const QString& text);

    QPushButton* CancelButton() const { return FCancel; }
    void SetCancelVisible(bool visible);

    // Paints owner-drawn panels; set while the bar is in progress mode.
    using TDrawPanel = std::function<void(TVemoStatusBar& bar, QPainter& painter, const QRect& rect)>;
    void SetDrawPanel(TDrawPanel draw) { FDrawPanel = std::move(draw); }
    bool HasDrawPanel() const { return static_cast<bool>(FDrawPanel); }

    TStatusBarData* Data() const { return FData.get(); }
    void SetData(std::unique_ptr<TStatusBarData> data) { FData = std::move(data); }

    // The clock of the remaining-time estimate (tests give their own).
    using TClock = std::function<TDateTime()>;
    void SetClock(TClock clock) { FClock = std::move(clock); }
    TDateTime Clock() const { return FClock ? FClock() : Now(); }

    // Paints panel 0 in progress mode: the fill, the percentage and, when it fits, the
    // remaining time.
    static void StatusBarDrawPanel(TVemoStatusBar& bar, QPainter& painter, const QRect& rect);

signals:
    void CancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TStatusPanel;
    void PaintPanel(TStatusPanel& panel, QPainter& painter);
    // The panels before the last at their asked widths, shortened from the right when the
    // bar cannot hold them: nothing may lie under the Cancel button.
    void FitPanels();

    std::vector<TStatusPanel*> FPanels;
    std::vector<int> FWantedWidths;
    QPushButton* FCancel;
    bool FbSimplePanel = false;
    TDrawPanel FDrawPanel;
    std::unique_ptr<TStatusBarData> FData;
    TClock FClock;
};

// The text of the progress panel and where it starts: the percentage ("40 %") centred in
// `area`; with a remaining time ", noch: 1m 30s" follows it and the pair moves left by half the
// time's width, but only when the time then ends `rightGap` pixels before the right edge and
// the percentage starts at least 5 pixels after the left edge.
struct TProgressText {
    QString text;
    int x = 0;
};
TProgressText ProgressPanelText(const QFontMetrics& fm, const QRect& area, int percent, const std::string& time,
                                int rightGap);

// `count` is 100 %; `text` goes into `textPanel` when given; `withTimeEstimate` adds the
// remaining time, from the share of `sizeAll` done when that is not 0, else from the
// percentage; `withoutText` paints the bar alone. Already in progress mode with the same
// count, only repaints; with another count the old run ends first.
void TBStatusBarInit(TVemoStatusBar* bar, int count, const std::string& text, int textPanel, bool withTimeEstimate,
                     double sizeAll, bool withoutText);
// The position out of the count (above it shows 100 %); `text` into panel 1 when given;
// `sizeDone` for the estimate when the run gave a total size.
void TBStatusBarProgress(TVemoStatusBar* bar, int position, const std::string& text, double sizeDone);
// Ends progress mode: panel 0 gets back its style, `textPanel` a single blank.
void TBStatusBarDone(TVemoStatusBar* bar, int textPanel);
// " " + text into the panel (-1: the last one), or the text of a bar in simple mode. A panel
// beyond the last is reported as "TBStatusBarMessage: TBStatusBar: no Panel found".
void TBStatusBarMessage(TVemoStatusBar* bar, const std::string& text, int panel);

} // namespace nimbora
