// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowState.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "DialogColors.h"
#include "DpiScaling.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StoredText.h"
#include "frame/ValueStore.h"

namespace nimbora {

namespace {

// The property under which SetPanelAlign keeps a panel's alignment; a widget that carries it
// counts as a panel in IsPanel whatever its class.
constexpr const char* kAlignProperty = "nimboraAlign";

// Far beyond any screen, far inside an int: stored values near the integer limits would
// overflow the sums of a rectangle's corners.
constexpr int kMaxStoredPixels = 1'000'000;

// The screen that holds the rectangle's centre, else the window's current screen, else the primary
// one; GetForm copes with a null result by taking the window's own size as the work area.
const QScreen* ScreenFor(const QRect& rect, const QWidget* window)
{
    if (const QScreen* s = QGuiApplication::screenAt(rect.center()))
        return s;
    if (window->screen() != nullptr)
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// Shifts the rectangle so that it lies within `area`, its top-left corner winning when it is
// larger.
QPoint FullyVisible(const QRect& rect, const QRect& area)
{
    // Example: area x 0 to 1919 and rect x 1800 width 400 give min(1800, 1520) = 1520, then max
    // with 0 leaves 1520; with width 2500 the min gives -580 and the max pulls it back to 0, so
    // the left edge stays visible.
    int x = std::min(rect.x(), area.right() + 1 - rect.width());
    int y = std::min(rect.y(), area.bottom() + 1 - rect.height());
    x = std::max(x, area.x());
    y = std::max(y, area.y());
    return {x, y};
}

// The panels on the window and in panels on it, depth first, in the order of their creation.
template <class Visit>
void WalkPanels(const QWidget* parent, Visit&& visit)
{
    // Only panels are descended into, so a panel inside a non-panel child is never visited;
    // separate top-level windows among the children are skipped.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow() || !IsPanel(w))
            continue;
        visit(w);
        WalkPanels(w, visit);
    }
}

} // namespace

void SetPanelAlign(QWidget* panel, TAlign align)
{
    // Kept as an int so PanelAlign can read it back through QVariant::toInt.
    panel->setProperty(kAlignProperty, static_cast<int>(align));
}

TAlign PanelAlign(const QWidget* panel)
{
    const QVariant v = panel->property(kAlignProperty);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : alNone;
}

bool IsPanel(const QWidget* widget)
{
    if (widget->property(kAlignProperty).isValid())
        return true;
    const QMetaObject* meta = widget->metaObject();
    // The class must be exactly QWidget or QFrame: a subclass such as QLabel is no panel unless it
    // was given an alignment.
    if (meta != &QWidget::staticMetaObject && meta != &QFrame::staticMetaObject)
        return false;
    const QString name = widget->objectName();
    // Unnamed widgets and Qt's internal helpers named "qt_..." are left out, since their names
    // could not make a key.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

std::string FormKeyName(const std::string& className, int scalePercent)
{
    std::string name = className;
    // Example: "nimbora::TNimbora" at 125 % loses "nimbora::", then its first character whatever
    // it is, giving "Nimbora", then "Nimbora\125"; at 100 % no suffix is added.
    if (const auto colon = name.rfind(':'); colon != std::string::npos)
        name.erase(0, colon + 1);
    if (!name.empty())
        name.erase(0, 1);
    if (scalePercent != 100)
        name += "\\" + IntToStr(scalePercent);
    return name;
}

std::string FormKeyName(const QWidget* window)
{
    // The scale is read from the window's current screen, so the same window on a screen with
    // another scale uses another key.
    return FormKeyName(window->metaObject()->className(), ScreenScalePercent(window));
}

std::string FormKeyPath(const TSelfReg& reg, const std::string& keyName)
{
    // The key name is appended to the application path as it stands; a name with a backslash such
    // as "Nimbora\125" gives a nested key.
    return reg.Get_AppPath() + keyName + "\\";
}

bool IsSizeable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

bool GetForm(TSelfReg& reg, QWidget* window)
{
    if (window == nullptr)
        throw Exception("form=nil");
    // Without a stored position the window stays where Qt puts it: a dialog over its owner,
    // a main window where the desktop places it.
    const bool hasPosition = reg.GetKeyTyp("Left") == rdInteger && reg.GetKeyTyp("Top") == rdInteger;
    // A missing value falls back to `def`; stored values are clamped, e.g. 2147483647 becomes
    // 1'000'000; positions may go down to -1'000'000, sizes only down to 0.
    const auto stored = [&reg](const char* name, int def, int least) {
        return std::clamp(static_cast<int>(reg.GetKey(name, static_cast<std::int32_t>(def))), least, kMaxStoredPixels);
    };
    const int left = stored("Left", window->x(), -kMaxStoredPixels);
    const int top = stored("Top", window->y(), -kMaxStoredPixels);
    int width = window->width();
    int height = window->height();
    // A window of fixed size keeps its own size even when the store holds another.
    if (IsSizeable(window)) {
        width = stored("Width", width, 0);
        height = stored("Height", height, 0);
    }

    const QScreen* screen = ScreenFor(QRect(left, top, width, height), window);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, width, height);
    // The minimum size is applied before the work-area limit, so a minimum larger than the area is
    // still cut; ">=" means a height exactly equal to the area also shrinks by the scaled 25.
    height = std::max(height, window->minimumHeight());
    if (height >= area.height())
        height = area.height() - ScaleDpi(25, window);
    width = std::max(width, window->minimumWidth());
    if (width >= area.width())
        width = area.width() - ScaleDpi(25, window);

    // Resized first so that frameGeometry below already has the new size when the frame is fitted
    // into the area.
    window->resize(width, height);
    // With the frame, where the platform knows it already.
    if (hasPosition)
        window->move(FullyVisible(QRect(QPoint(left, top), window->frameGeometry().size()), area));

    if (reg.GetExpModus())
        ShowExpModus(window);
    return true;
}

bool SetForm(TSelfReg& reg, QWidget* window)
{
    if (window == nullptr)
        throw Exception("form=nil");
    // The geometry of such a state is not the normal one; returning false keeps the last normal
    // geometry in the store.
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    reg.SetKey("Top", static_cast<std::int32_t>(window->y()));
    reg.SetKey("Left", static_cast<std::int32_t>(window->x()));
    reg.SetKey("Height", static_cast<std::int32_t>(window->height()));
    reg.SetKey("Width", static_cast<std::int32_t>(window->width()));
    // Keys come from object names, so two panels with the same name share one key and the one
    // visited last wins.
    WalkPanels(window, [&reg](const QWidget* panel) {
        reg.SetKey(panel->objectName().toStdString() + "Align", static_cast<std::int32_t>(PanelAlign(panel)));
    });
    reg.SetKey("FrmChange", StoredDateTimeText(Now()));
    return true;
}

namespace {

template <class Body>
bool InFormKey(QWidget* window, TSelfReg* reg, const std::string& keyName, Body&& body)
{
    // A null store falls back to the process-wide one.
    if (reg == nullptr)
        reg = SelfReg();
    if (window == nullptr || reg == nullptr)
        return false;
    bool ok = false;
    try {
        // An empty `keyName` means the window's own FormKeyName; the body runs only when the key
        // could be made current.
        if (reg->SetCurrent(FormKeyPath(*reg, keyName.empty() ? FormKeyName(window) : keyName), true))
            ok = body(*reg);
    } catch (const std::exception&) {
        ok = false;
    }
    // Runs after success, failure and swallowed errors alike, so the next user of the shared store
    // starts on the application key.
    reg->SetCurrent(reg->Get_AppPath(), true);
    return ok;
}

} // namespace

bool RestoreFormState(QWidget* window, TSelfReg* reg, const std::string& keyName)
{
    return InFormKey(window, reg, keyName, [window](TSelfReg& r) {
        // Written only on the first restore into this key, so it keeps that first time, while
        // SetForm renews "FrmChange" on every save.
        if (!r.ValExist("FrmInit"))
            r.SetKey("FrmInit", StoredDateTimeText(Now()));
        return GetForm(r, window);
    });
}

bool SaveFormState(QWidget* window, TSelfReg* reg, const std::string& keyName)
{
    return InFormKey(window, reg, keyName, [window](TSelfReg& r) { return SetForm(r, window); });
}

} // namespace nimbora
