// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusBarProgress.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "frame/Errors.h"

namespace nimbora {

// One panel of the bar: a text, or painted by the bar's drawing handler.
class TStatusPanel final : public QWidget {
public:
    // A panel is a child of the bar and keeps its position as an index, which PaintPanel uses to
    // tell the last panel from the others.
    TStatusPanel(TVemoStatusBar* bar, int index)
        : QWidget(bar)
        , FBar(bar)
        , FIndex(index)
    {
        setObjectName(QStringLiteral("StatusPanel%1").arg(index));
        // The width of each panel is set by the bar through setFixedWidth in FitPanels; the
        // constructor of the bar switches only the last panel to Expanding.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    // This is the stored text. TBStatusBarMessage already puts a leading blank in front of it, and
    // PaintPanel elides it when it is drawn.
    QString text;
    TStatusPanelStyle style = TStatusPanelStyle::psText;
    int Index() const { return FIndex; }

    // The width stays whatever the bar last gave the panel. The height is one line of the font
    // plus 6 design pixels scaled, which keeps the bar at least one text line tall.
    QSize sizeHint() const override { return {width(), fontMetrics().height() + ScaleDpi(6, this)}; }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // Painting goes through the bar, so that the choice between text and the owner-draw handler is
    // made in one place.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FBar->PaintPanel(*this, painter);
    }

private:
    TVemoStatusBar* FBar;
    int FIndex;
};

namespace {

// The fill of the bar: the palette's highlight, lightened so that dark text stays readable on it.
QColor FillColor(const QPalette& palette)
{
    // The fill is 45% of the highlight and 55% white. For example, a highlight of (0,120,215)
    // gives (140,194,237).
    const QColor h = palette.color(QPalette::Active, QPalette::Highlight);
    auto mix = [](int c) { return (c * 45 + 255 * 55) / 100; };
    return QColor(mix(h.red()), mix(h.green()), mix(h.blue()));
}

const QColor kBarText(64, 64, 64);

} // namespace

TVemoStatusBar::TVemoStatusBar(QWidget* parent, const std::vector<int>& designWidths)
    : QStatusBar(parent)
    , FCancel(new QPushButton(tr("Abbrechen"), this))
{
    setObjectName(QStringLiteral("StatusBar"));
    for (std::size_t i = 0; i < designWidths.size(); ++i) {
        auto* panel = new TStatusPanel(this, static_cast<int>(i));
        panel->setFixedWidth(ScaleDpi(designWidths[i], parent));
        // This remembers the scaled width as the panel's wanted width. FitPanels shrinks panels
        // from this value and restores it once there is room again.
        FWantedWidths.push_back(panel->width());
        const bool last = i + 1 == designWidths.size();
        // The last panel may grow without limit but never shrinks below its design width. It is
        // the only panel added with stretch 1, so it takes the spare room.
        if (last) {
            panel->setMinimumWidth(ScaleDpi(designWidths[i], parent));
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
            panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        addWidget(panel, last ? 1 : 0);
        FPanels.push_back(panel);
    }
    FCancel->setObjectName(QStringLiteral("btnStatusCancel"));
    FCancel->setFocusPolicy(Qt::NoFocus);
    FCancel->setToolTip(tr("Bricht den laufenden Vorgang ab (Esc)."));
    FCancel->hide();
    addPermanentWidget(FCancel);
    // Made before the panels, the button would lie below one that reaches under it and lose
    // the clicks on its face to that panel.
    FCancel->raise();
    // A click on the button is only forwarded as CancelRequested; stopping the run is left to
    // whatever is connected to that signal.
    connect(FCancel, &QPushButton::clicked, this, &TVemoStatusBar::CancelRequested);
}

// The panels and the Cancel button are child widgets, so Qt deletes them along with the bar.
TVemoStatusBar::~TVemoStatusBar() = default;

QString TVemoStatusBar::PanelText(int panel) const
{
    // at() throws for an index out of range; the TBStatusBar functions catch such throws in
    // GuardedCall and report them.
    return FPanels.at(static_cast<std::size_t>(panel))->text;
}

void TVemoStatusBar::SetPanelText(int panel, const QString& text)
{
    TStatusPanel* p = FPanels.at(static_cast<std::size_t>(panel));
    p->text = text;
    p->style = TStatusPanelStyle::psText;
    // The last panel holds short texts ("3/19, noch: 1m 5s") that must stay whole; the panels
    // before it give way.
    if (panel + 1 == PanelCount()) {
        // The needed width is the text width plus 8 scaled pixels, and it is never less than the
        // wanted width. For example, wanted 50 and text 70 give a minimum of 78.
        const int needed = p->fontMetrics().horizontalAdvance(text) + ScaleDpi(8, this);
        p->setMinimumWidth(std::max(FWantedWidths.at(static_cast<std::size_t>(panel)), needed));
        // The last panel's minimum enters the room that is left for the others, so those panels
        // are fitted again.
        FitPanels();
    }
    p->update();
}

TStatusPanelStyle TVemoStatusBar::PanelStyle(int panel) const
{
    return FPanels.at(static_cast<std::size_t>(panel))->style;
}

void TVemoStatusBar::SetPanelStyle(int panel, TStatusPanelStyle style)
{
    TStatusPanel* p = FPanels.at(static_cast<std::size_t>(panel));
    p->style = style;
    p->update();
}

int TVemoStatusBar::PanelWidth(int panel) const
{
    return FPanels.at(static_cast<std::size_t>(panel))->width();
}

// For the last panel the value becomes both its wanted width and its minimum, and this replaces
// any minimum that an earlier text set. For the other panels only the wanted width changes, and
// FitPanels applies it.
void TVemoStatusBar::SetPanelWidth(int panel, int pixels)
{
    TStatusPanel* p = FPanels.at(static_cast<std::size_t>(panel));
    if (panel + 1 == PanelCount()) {
        FWantedWidths.at(static_cast<std::size_t>(panel)) = pixels;
        p->setMinimumWidth(pixels);
        FitPanels();
        return;
    }
    FWantedWidths.at(static_cast<std::size_t>(panel)) = pixels;
    FitPanels();
}

void TVemoStatusBar::FitPanels()
{
    if (FPanels.empty())
        return;
    // room is the width left for the panels before the last. It is the bar width minus a margin,
    // minus the last panel's minimum, minus one gap per panel, minus the Cancel button when shown,
    // and minus the size grip when enabled.
    const int gap = layout() != nullptr ? std::max(0, layout()->spacing()) : 0;
    int room = contentsRect().width() - ScaleDpi(8, this) - FPanels.back()->minimumWidth() -
               gap * static_cast<int>(FPanels.size());
    if (FCancel->isVisibleTo(this))
        room -= FCancel->sizeHint().width() + gap;
    if (isSizeGripEnabled())
        room -= ScaleDpi(16, this);
    int wanted = 0;
    for (std::size_t i = 0; i + 1 < FPanels.size(); ++i)
        wanted += FWantedWidths[i];
    // The excess is cut from the rightmost of the panels before the last first, moving left, and
    // each panel keeps at least 20 scaled pixels. For example, wanted widths 50 and 250 with a
    // room of 200 give an excess of 100, so the second panel gets 150 and the first stays 50.
    int excess = wanted - room;
    const int least = ScaleDpi(20, this);
    // Because the loop tests with i-- > 0, it visits indices size-2 down to 0 and never reaches
    // the last panel.
    for (std::size_t i = FPanels.size() - 1; i-- > 0;) {
        // The upper bound is kept at least 0, so a wanted width under 20 is never cut and clamp
        // never gets a bound below its lower one. A negative excess gives a cut of 0, which
        // restores every wanted width.
        const int cut = std::clamp(excess, 0, std::max(0, FWantedWidths[i] - least));
        FPanels[i]->setFixedWidth(FWantedWidths[i] - cut);
        excess -= cut;
    }
}

void TVemoStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    FitPanels();
}

QWidget* TVemoStatusBar::PanelWidget(int panel) const
{
    return FPanels.at(static_cast<std::size_t>(panel));
}

// A hidden panel is skipped; it paints itself when it is shown.
void TVemoStatusBar::RepaintPanel(int panel)
{
    TStatusPanel* p = FPanels.at(static_cast<std::size_t>(panel));
    if (p->isVisible())
        p->repaint();
}

// Simple mode uses QStatusBar's temporary message, which covers the panels until clearMessage.
void TVemoStatusBar::SetSimplePanel(bool simple)
{
    FbSimplePanel = simple;
    if (simple)
        showMessage(SimpleText());
    else
        clearMessage();
}

QString TVemoStatusBar::SimpleText() const
{
    // The text is kept as a dynamic property, so it survives while the bar shows its panels and
    // appears again when simple mode is switched on.
    return property("nimboraSimpleText").toString();
}

void TVemoStatusBar::SetSimpleText(const QString& text)
{
    setProperty("nimboraSimpleText", text);
    if (FbSimplePanel)
        showMessage(text);
}

void TVemoStatusBar::SetCancelVisible(bool visible)
{
    FCancel->setVisible(visible);
    FitPanels();
}

void TVemoStatusBar::PaintPanel(TStatusPanel& panel, QPainter& painter)
{
    const QRect r = panel.rect();
    // A panel in owner-draw style without a handler is painted as text. Any exception from the
    // handler is reported through GuardedCall and not raised.
    if (panel.style == TStatusPanelStyle::psOwnerDraw && FDrawPanel) {
        GuardedCall("TVemoStatusBar.StatusBarDrawPanel", [&] { FDrawPanel(*this, painter, r); });
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
        // A file name keeps its beginning and its extension.
        const QRect textRect = r.adjusted(ScaleDpi(2, this), 0, -ScaleDpi(2, this), 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         panel.fontMetrics().elidedText(panel.text, Qt::ElideMiddle, textRect.width()));
    }
    // A thin line between the panels.
    if (panel.Index() + 1 < PanelCount()) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(r.topRight() + QPoint(0, 2), r.bottomRight() - QPoint(0, 2));
    }
}

void TVemoStatusBar::StatusBarDrawPanel(TVemoStatusBar& bar, QPainter& painter, const QRect& rect)
{
    const TStatusBarData* d = bar.Data();
    if (d == nullptr)
        return;
    const int percent = std::clamp(d->prozentBar, 0, 100);
    // This records the value just painted, so that TBStatusBarProgress repaints only when the
    // percentage changes. d and bar.FData point to the same object.
    bar.FData->prozentBarOld = d->prozentBar;

    const QRect area = rect.adjusted(1, 1, -1, -1);
    // The fill is rounded to whole pixels. For example, a width of 199 at 40% gives 79.6, which
    // rounds to 80.
    const int filled = static_cast<int>(std::lround(area.width() * percent / 100.0));
    painter.fillRect(QRect(area.left(), area.top(), filled, area.height()), FillColor(bar.palette()));
    painter.fillRect(QRect(area.left() + filled, area.top(), area.width() - filled, area.height()), Qt::white);
    painter.setPen(bar.palette().color(QPalette::Mid));
    // The frame is shrunk by one pixel at the right and bottom, because drawRect covers one pixel
    // more than the rectangle's width and height.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (d->FbWithoutText)
        return;

    QFont font = bar.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kBarText);
    const TProgressText t = ProgressPanelText(QFontMetrics(font), area, d->prozentBar,
                                              d->bMitZeitAbschaetzung ? d->sTime : std::string(), ScaleDpi(5, &bar));
    painter.drawText(QRect(t.x, area.top(), area.right() + 1 - t.x, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t.text);
}

// Worked example: an area from 0 with width 200, a percentage 30 wide and a remaining time 80
// wide. centred is 85 and shifted is 45, and 45+30+80=155 fits before 200-5, so the text starts at
// 45. If it does not fit, the percentage alone stays centred.
TProgressText ProgressPanelText(const QFontMetrics& fm, const QRect& area, int percent, const std::string& time,
                                int rightGap)
{
    const QString pct = QStringLiteral("%1 %").arg(percent);
    const int pctWidth = fm.horizontalAdvance(pct);
    const int centred = area.left() + (area.width() - pctWidth) / 2;
    if (!time.empty()) {
        const QString rest = QStringLiteral(", noch: ") + QString::fromStdString(time);
        const int restWidth = fm.horizontalAdvance(rest);
        const int shifted = centred - restWidth / 2;
        if (shifted + pctWidth + restWidth <= area.right() + 1 - rightGap && shifted >= area.left() + 5)
            return {pct + rest, shifted};
    }
    return {pct, centred};
}

// In simple mode the panel number is ignored. -1 becomes the last panel, which for a bar without
// panels is still -1, so nothing is written. A number beyond the last panel throws inside
// GuardedCall and is reported. Any other negative number is ignored.
void TBStatusBarMessage(TVemoStatusBar* bar, const std::string& text, int panel)
{
    if (bar == nullptr)
        return;
    GuardedCall("TBStatusBarMessage", [&] {
        if (bar->SimplePanel()) {
            bar->SetSimpleText(QString::fromStdString(text));
            return;
        }
        if (panel == -1)
            panel = bar->PanelCount() - 1;
        if (panel > bar->PanelCount() - 1)
            throw Exception("TBStatusBar: no Panel found");
        if (panel < 0)
            return;
        const QString shown = QStringLiteral(" ") + QString::fromStdString(text);
        // The text is rewritten only when it changed or the panel is owner-drawn, since
        // SetPanelText also switches the panel back to text style.
        if (bar->PanelText(panel) != shown || bar->PanelStyle(panel) != TStatusPanelStyle::psText) {
            bar->SetPanelText(panel, shown);
            bar->RepaintPanel(panel);
        }
    });
}

void TBStatusBarDone(TVemoStatusBar* bar, int textPanel)
{
    if (bar == nullptr)
        return;
    GuardedCall("TBStatusBarDone", [&] {
        // The handler is removed first so that PaintPanel draws panel 0 as text from then on. A
        // textPanel out of range is skipped without a report.
        bar->SetDrawPanel(nullptr);
        if (textPanel >= 0 && textPanel < bar->PanelCount())
            TBStatusBarMessage(bar, "", textPanel);
        if (TStatusBarData* d = bar->Data(); d != nullptr && bar->PanelCount() > 0)
            bar->SetPanelStyle(0, d->OldSytle);
        bar->SetData(nullptr);
        if (bar->PanelCount() > 0)
            bar->RepaintPanel(0);
    });
}

void TBStatusBarInit(TVemoStatusBar* bar, int count, const std::string& text, int textPanel, bool withTimeEstimate,
                     double sizeAll, bool withoutText)
{
    if (bar == nullptr)
        return;
    GuardedCall("TBStatusBarInit", [&] {
        // A second Init with the same count keeps the running estimate and only repaints. With
        // another count the old run ends through TBStatusBarDone(bar, 1), which always empties
        // panel 1.
        if (TStatusBarData* d = bar->Data()) {
            if (d->maxAnzahl == count) {
                if (bar->PanelCount() > 0)
                    bar->RepaintPanel(0);
                return;
            }
            TBStatusBarDone(bar, 1);
        }
        auto data = std::make_unique<TStatusBarData>();
        data->FbWithoutText = withoutText;
        data->bMitZeitAbschaetzung = withTimeEstimate;
        data->dSizeAll = sizeAll;
        if (withTimeEstimate)
            TimeLeftStart(data->rr, bar->Clock());
        TStatusBarData* d = data.get();
        bar->SetData(std::move(data));
        // A bar without panels keeps maxAnzahl at 0 and gets no draw handler, so
        // TBStatusBarProgress does nothing for it.
        if (bar->PanelCount() == 0) {
            bar->update();
            return;
        }
        d->maxAnzahl = count;
        if (!text.empty() && textPanel >= 0 && textPanel < bar->PanelCount())
            TBStatusBarMessage(bar, text, textPanel);
        // The style is saved only after the message, because writing the message switches its own
        // panel to text style. When textPanel is 0, the saved style is therefore psText.
        d->OldSytle = bar->PanelStyle(0);
        bar->SetPanelStyle(0, TStatusPanelStyle::psOwnerDraw);
        bar->SetDrawPanel(&TVemoStatusBar::StatusBarDrawPanel);
        bar->RepaintPanel(0);
    });
}

void TBStatusBarProgress(TVemoStatusBar* bar, int position, const std::string& text, double sizeDone)
{
    if (bar == nullptr)
        return;
    GuardedCall("TBStatusBarProgress", [&] {
        TStatusBarData* d = bar->Data();
        // Without progress state, a handler or a count, the call is ignored, and a count of 0
        // would otherwise divide by zero.
        if (d == nullptr || !bar->HasDrawPanel() || d->maxAnzahl == 0)
            return;
        // Halves to even, as the percentage was always rounded.
        d->prozentBar = static_cast<int>(std::nearbyint(position * 100.0 / d->maxAnzahl));
        bool timeChanged = false;
        if (d->bMitZeitAbschaetzung)
            timeChanged = TimeLeftPrintOut(d->rr, sizeDone, d->dSizeAll, d->prozentBar, 100, d->sTime, bar->Clock());
        d->prozentBar = std::min(d->prozentBar, 100);
        if (timeChanged || d->prozentBar != d->prozentBarOld)
            bar->RepaintPanel(0);
        // The text goes into panel 1 without the leading blank that TBStatusBarMessage adds. With
        // exactly one panel it is dropped. Without panels it goes through TBStatusBarMessage,
        // which writes it only in simple mode.
        if (!text.empty()) {
            if (bar->PanelCount() > 1) {
                const QString t = QString::fromStdString(text);
                if (bar->PanelText(1) != t) {
                    bar->SetPanelText(1, t);
                    bar->RepaintPanel(1);
                }
            } else if (bar->PanelCount() == 0) {
                TBStatusBarMessage(bar, text, -1);
            }
        }
    });
}

} // namespace nimbora
