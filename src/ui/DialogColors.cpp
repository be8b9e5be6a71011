// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogColors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include "NumberEdit.h"
#include "WindowState.h"
#include "frame/ValueStore.h"

namespace nimbora {

namespace {

struct TSystemColorRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The Windows system colour indices and the palette roles that play their part.
TSystemColorRole SystemColorRole(unsigned index)
{
    using P = QPalette;
    switch (index) {
    case 0: return {P::Active, P::Button};           // scroll bar
    case 1: return {P::Active, P::Window};           // desktop
    case 2: return {P::Active, P::Highlight};        // active caption
    case 3: return {P::Inactive, P::Highlight};      // inactive caption
    case 4: return {P::Active, P::Window};           // menu
    case 5: return {P::Active, P::Base};             // window
    case 6: return {P::Active, P::Shadow};           // window frame
    case 7: return {P::Active, P::WindowText};       // menu text
    case 8: return {P::Active, P::Text};             // window text
    case 9: return {P::Active, P::HighlightedText};  // caption text
    case 10: return {P::Active, P::Window};          // active border
    case 11: return {P::Inactive, P::Window};        // inactive border
    case 12: return {P::Active, P::Dark};            // application workspace
    case 13: return {P::Active, P::Highlight};       // highlight
    case 14: return {P::Active, P::HighlightedText}; // highlight text
    case 15: return {P::Active, P::Window};          // button face
    case 16: return {P::Active, P::Dark};            // button shadow
    case 17: return {P::Disabled, P::Text};          // grey text
    case 18: return {P::Active, P::ButtonText};      // button text
    case 19: return {P::Inactive, P::WindowText};    // inactive caption text
    case 20: return {P::Active, P::Light};           // button highlight
    case 21: return {P::Active, P::Shadow};          // 3D dark shadow
    case 22: return {P::Active, P::Midlight};        // 3D light
    case 23: return {P::Active, P::ToolTipText};     // info text
    case 24: return {P::Active, P::ToolTipBase};     // info background
    case 26: return {P::Active, P::Link};            // hot light
    case 27: return {P::Active, P::Highlight};       // gradient active caption
    case 28: return {P::Inactive, P::Highlight};     // gradient inactive caption
    case 29: return {P::Active, P::Highlight};       // menu highlight
    case 30: return {P::Active, P::Window};          // menu bar
    default: return {P::Active, P::Window};
    }
}

struct TColorEntry {
    const char* name;
    TColor def;
};

constexpr TColorEntry kColors[dcCount] = {
    {"cl_PanelBG", clBtnFace},      {"cl_StatusBarBG", clBtnFace},  {"cl_ToolBarBG", clBtnFace},
    {"cl_RadiogroupBG", clBtnFace}, {"cl_EditsBG", clWindow},       {"cl_RxCalcEditBG", clWindow},
    {"cl_MemoBG", clWindow},        {"cl_ListBoxBG", clWindow},     {"cl_GridBG", clWindow},
    {"cl_ListsBG", clWindow},       {"cl_TextFarbe", clWindowText}, {"cl_TextROFarbe", clGrayText},
};

// Sets a palette role of the control to the colour when the control still shows the default
// colour there.
void Replace(QWidget* control, QPalette::ColorRole role, TDialogColor which, bool fillBackground)
{
    // A colour left at its default changes nothing, so controls keep the system look.
    const TColor value = DialogColors()[which];
    const TColor def = DialogColorDefault(which);
    if (value == def)
        return;
    // The default as the application's palette gives it for this kind of control, not as the
    // control's own palette may have changed it.
    QPalette palette = control->palette();
    // A control whose colour for this role already differs from the resolved default keeps its own
    // colour. Comparing the resolved QColors lets a system default such as clWindow match the Base
    // colour that the palette gives.
    if (palette.color(QPalette::Active, role) != ToQColor(def, QApplication::palette(control)))
        return;
    const QColor color = ToQColor(value, QApplication::palette(control));
    // The active and inactive groups are set alike, so the colour does not change when the window
    // loses focus; the disabled group keeps the palette's shade.
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    control->setPalette(palette);
    // The Window role shows only on widgets that fill their background, so without this a panel or
    // status bar would not show the new colour.
    if (fillBackground)
        control->setAutoFillBackground(true);
}

// Line edits and lists that belong to a combo box or spin box are coloured through it.
bool IsPartOfComposite(const QWidget* w)
{
    // Climbs from the direct parent up to the enclosing window, so an inner editor is recognised
    // at any depth but nothing beyond its own window is looked at.
    for (const QObject* p = w->parent(); p != nullptr; p = p->parent()) {
        if (qobject_cast<const QComboBox*>(p) != nullptr || qobject_cast<const QAbstractSpinBox*>(p) != nullptr)
            return true;
        if (const auto* pw = qobject_cast<const QWidget*>(p); pw != nullptr && pw->isWindow())
            break;
    }
    return false;
}

bool HoldsRadioButtons(const QGroupBox* box)
{
    // Counts direct children only: a group box that merely holds another box of radio buttons does
    // not qualify.
    return !box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

void ApplyToControl(QWidget* w)
{
    // Inner parts are skipped before any match, so a combo or spin box's own editor or list is not
    // coloured apart from it.
    if (IsPartOfComposite(w))
        return;
    // The first matching branch wins; TNumberEdit is tested before the general input types, so it
    // takes dcRxCalcEditBG and not dcEditsBG.
    if (qobject_cast<TNumberEdit*>(w) != nullptr) {
        Replace(w, QPalette::Base, dcRxCalcEditBG, false);
        Replace(w, QPalette::Text, dcTextFarbe, false);
    } else if (qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
               qobject_cast<QSpinBox*>(w) != nullptr || qobject_cast<QDateTimeEdit*>(w) != nullptr) {
        Replace(w, QPalette::Base, dcEditsBG, false);
        Replace(w, QPalette::Text, dcTextFarbe, false);
    } else if (qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr) {
        Replace(w, QPalette::Base, dcMemoBG, false);
        Replace(w, QPalette::Text, dcTextFarbe, false);
    } else if (qobject_cast<QTableView*>(w) != nullptr) {
        Replace(w, QPalette::Base, dcGridBG, false);
    } else if (qobject_cast<QListView*>(w) != nullptr) {
        Replace(w, QPalette::Base, dcListBoxBG, false);
    } else if (qobject_cast<QStatusBar*>(w) != nullptr) {
        Replace(w, QPalette::Window, dcStatusBarBG, true);
    } else if (auto* box = qobject_cast<QGroupBox*>(w); box != nullptr && HoldsRadioButtons(box)) {
        Replace(w, QPalette::Window, dcRadiogroupBG, true);
    } else if (qobject_cast<QScrollArea*>(w) != nullptr || qobject_cast<QToolBar*>(w) != nullptr || IsPanel(w)) {
        Replace(w, QPalette::Window, dcPanelBG, true);
    }
}

} // namespace

bool IsSystemColor(TColor color)
{
    // The top byte marks a system colour: clBtnFace 0xFF00000F qualifies, clMoneyGreen 0x00C0DCC0
    // does not.
    return (color & 0xFF000000u) == 0xFF000000u;
}

QColor ToQColor(TColor color, const QPalette& palette)
{
    if (IsSystemColor(color)) {
        // Only the low byte picks the role; clWindow 0xFF000005 gives index 5, the palette's
        // active Base colour.
        const TSystemColorRole r = SystemColorRole(color & 0xFFu);
        return palette.color(r.group, r.role);
    }
    // Red is the lowest byte and blue the third, so 0x000000FF gives QColor(255, 0, 0); any top
    // byte other than 0xFF is ignored.
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

const char* DialogColorName(TDialogColor which)
{
    // There is no range check: `which` must be below dcCount, as it must in DialogColorDefault.
    return kColors[which].name;
}

TColor DialogColorDefault(TDialogColor which)
{
    return kColors[which].def;
}

std::array<TColor, dcCount>& DialogColors()
{
    static std::array<TColor, dcCount> colors = [] {
        std::array<TColor, dcCount> c{};
        for (int i = 0; i < dcCount; ++i)
            c[i] = kColors[i].def;
        return c;
    }();
    return colors;
}

bool SyncDialogColors(TSelfReg* reg)
{
    if (reg == nullptr)
        return false;
    // The colours live in the application key, whatever key a window made current.
    const std::string previous = reg->Get_Current();
    reg->SetCurrent(reg->Get_AppPath(), true);
    auto& colors = DialogColors();
    for (int i = 0; i < dcCount; ++i) {
        const std::string name = kColors[i].name;
        if (reg->ValExist(name)) {
            if (reg->GetKeyTyp(name) == rdInteger)
                colors[i] = static_cast<TColor>(reg->GetKey(name, static_cast<std::int32_t>(colors[i])));
        } else {
            // The colour is written as a signed 32-bit value: clBtnFace 0xFF00000F goes out as
            // -16777201, and the cast on reading turns it back into the same bits.
            reg->SetKey(name, static_cast<std::int32_t>(colors[i]));
        }
    }
    reg->SetCurrent(previous, true);
    return true;
}

void SetControlForXPtheme(QWidget* control, bool recursive)
{
    // The control itself comes first, then its descendants at every depth.
    ApplyToControl(control);
    if (!recursive)
        return;
    for (QWidget* child : control->findChildren<QWidget*>()) {
        // Children that are windows of their own, or lie inside one such as a child dialog, are
        // left to that window's own call.
        if (child->window() == control->window())
            ApplyToControl(child);
    }
}

void ShowExpModus(QWidget* window)
{
    QPalette palette = window->palette();
    // clMoneyGreen is no system colour, so the palette passed to ToQColor plays no part.
    palette.setColor(QPalette::Window, ToQColor(clMoneyGreen, palette));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The margins keep the content 2 pixels inside, so the green background shows as a frame
    // around it.
    window->setContentsMargins(2, 2, 2, 2);
}

} // namespace nimbora
