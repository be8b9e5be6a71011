// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowControls.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ActionImages.h"
#include "BaseWindow.h"
#include "DpiScaling.h"
#include "StatusBarProgress.h"
#include "WindowState.h"

namespace nimbora {

namespace {

// The margins a control with "margins on" keeps to its neighbours.
constexpr int kControlMargin = 3;

struct TActionDesign {
    // This is a pointer to a member of TNimboraActions. The loop in MakeActions uses it to store
    // each new action in its own field.
    QAction* TNimboraActions::*field;
    const char* name;
    const char* caption;
    const char* hint;
    QKeySequence shortcut;
    // The image value is passed to ActionImage as it stands; the two view actions pass -1.
    int image;
};

QAction* MakeAction(TVemo_Allgemein& window, const TActionDesign& design)
{
    // The window owns the action, so it is deleted with the window.
    auto* action = new QAction(ActionImage(design.image), QString::fromUtf8(design.caption), &window);
    action->setObjectName(QString::fromLatin1(design.name));
    // A null hint leaves the action without a tooltip. The hints' CR/LF pairs go through
    // SetActionHint.
    if (design.hint != nullptr)
        SetActionHint(action, design.hint);
    if (!design.shortcut.isEmpty()) {
        action->setShortcut(design.shortcut);
        // With the window context, the shortcut works anywhere in the window, not only in the
        // widget that shows the action.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window keeps its shortcut active even where no menu or button shows
    // it.
    window.addAction(action);
    return action;
}

TNimboraActions MakeActions(TVemo_Allgemein& window)
{
    // There are twelve rows, one for each field. The order affects only the order of creation; a
    // field without a row would keep its default.
    const TActionDesign designs[] = {
        {&TNimboraActions::AcExportPDF, "AcExportPDF", "Kostra-Daten als &PDF",
         "Erzeugt anhand des angegebenen Standortes\r\neine Tabelle mit allen Niederschlagshöhen.",
         QKeySequence(Qt::CTRL | Qt::Key_P), 4},
        {&TNimboraActions::AcExportXML, "AcExportXML", "Kostra-Daten als &XML",
         "Erzeugt eine KOSTRA-XML-Datei anhand\r\ndes angegebenen Standortes.", QKeySequence(Qt::CTRL | Qt::Key_S), 5},
        {&TNimboraActions::AcOptions, "AcOptions", "aktuellen Ort bearbeiten",
         "Öffnet einen Dialog in dem diverse \r\nStandortangaben angepasst werden können.",
         QKeySequence(Qt::CTRL | Qt::Key_M), 1},
        {&TNimboraActions::AcClose, "AcClose", "&Schließen", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Q), 0},
        {&TNimboraActions::AcUpdate, "AcUpdate", "Daten aktualisieren",
         "Läd die neueren Versionen der Datensätze\r\nvon der eingestellten Website herunter.",
         QKeySequence(Qt::CTRL | Qt::Key_R), 3},
        {&TNimboraActions::AcInfo, "AcInfo", "Programminfo", nullptr, QKeySequence(Qt::Key_F1), 2},
        {&TNimboraActions::AcAddLocation, "AcAddLocation", "hinzufügen", "Fügt einen neuen Ort der Liste hinzu.",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), 6},
        {&TNimboraActions::AcRemoveLocation, "AcRemoveLocation", "entfernen",
         "Entfernt den aktuell eingestellten Ort aus der List.", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R), 7},
        {&TNimboraActions::acVersConfig, "acVersConfig", "Versionen konfigurieren", nullptr, QKeySequence(), 1},
        {&TNimboraActions::AcImport, "AcImport", "Datensätze &importieren...",
         "Übernimmt Datensätze, die anderswo geladen wurden,\r\naus einem Ordner in den Datenordner.",
         QKeySequence(Qt::CTRL | Qt::Key_I), 3},
        {&TNimboraActions::AcShowValues, "AcShowValues", "&Werte anzeigen",
         "Zeigt die Niederschlagshöhen des ausgewählten Ortes\r\nin einem eigenen Fenster.",
         QKeySequence(Qt::CTRL | Qt::Key_E), -1},
        {&TNimboraActions::AcShowMap, "AcShowMap", "&Karte",
         "Zeigt die Niederschlagshöhen aller Kacheln\r\nder Version auf einer Karte mit den Orten.",
         QKeySequence(Qt::CTRL | Qt::Key_K), -1},
    };
    TNimboraActions actions;
    for (const TActionDesign& design : designs)
        actions.*design.field = MakeAction(window, design);
    // AcUpdate starts disabled, as in TNimbora's initial FActionStates, until the controller's
    // first refresh enables it.
    actions.AcUpdate->setEnabled(false);
    return actions;
}

QMenuBar* MakeMenu(TVemo_Allgemein& window, const TNimboraActions& a)
{
    auto* menu = new QMenuBar(&window);
    menu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = menu->addMenu(QStringLiteral("&Datei"));
    file->addActions({a.AcExportPDF, a.AcExportXML});
    file->addSeparator();
    file->addAction(a.AcImport);
    file->addSeparator();
    file->addAction(a.AcClose);
    QMenu* edit = menu->addMenu(QStringLiteral("&Bearbeiten"));
    edit->addAction(a.AcUpdate);
    edit->addSeparator();
    edit->addActions({a.AcAddLocation, a.AcRemoveLocation});
    edit->addSeparator();
    edit->addAction(a.AcOptions);
    edit->addSeparator();
    edit->addActions({a.AcShowValues, a.AcShowMap});
    // A menu bar shows an action's picture instead of its caption, so the top-level item is a
    // caption-only stand-in for AcInfo.
    QAction* info = menu->addAction(a.AcInfo->text());
    info->setObjectName(QStringLiteral("MenuInfo"));
    QObject::connect(info, &QAction::triggered, a.AcInfo, &QAction::trigger);
    // Qt menus hide tooltips by default, so the action hints would not appear in the two submenus
    // without this.
    for (QMenu* sub : {file, edit})
        sub->setToolTipsVisible(true);
    return menu;
}

// A flat button showing the action's picture and, unless `imageOnly`, its caption.
QToolButton* MakeButton(QWidget* parent, const char* name, QAction* action, int designWidth, bool imageOnly = false)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The default action supplies the picture, the caption, the tooltip, the enabled state and the
    // click.
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // With tab focus only, a click does not take focus away from the current control.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolButtonStyle(imageOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(ScaleDpi(16, parent), ScaleDpi(16, parent)));
    const QSize hint = button->sizeHint();
    // The height is at least a scaled 22, or the size hint's height when that is larger.
    const int height = std::max(ScaleDpi(22, parent), hint.height());
    if (imageOnly) {
        // An image-only button is square. For example, at 100% with design width 22 and a 24x22
        // hint, the side is max(22, 24, 22) = 24.
        const int side = std::max({ScaleDpi(designWidth, parent), hint.width(), height});
        button->setFixedSize(side, side);
    } else {
        // A captioned button keeps its design width as a minimum and widens with the layout.
        button->setMinimumSize(ScaleDpi(designWidth, parent), height);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name, TAlign align)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    SetPanelAlign(panel, align);
    return panel;
}

QComboBox* MakePickList(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    // The size hint comes from the minimum content length and the icon, not from the longest
    // entry. Long names therefore do not widen the panel.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// GroupBox1 with the location list and its commands, btnUpdate and btnClose below it.
QFrame* MakeLocationPanel(QWidget* parent, TNimboraControls& c)
{
    const TNimboraActions& a = c.actions;
    QFrame* panel2 = MakePanel(parent, "Panel2", alRight);
    // The right panel has a fixed scaled width of 215. Everything in it is sized to fit that
    // width.
    panel2->setFixedWidth(ScaleDpi(215, parent));
    auto* column = new QVBoxLayout(panel2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    c.GroupBox1 = new QGroupBox(QStringLiteral(" ausgewählter Ort "), panel2);
    c.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QVBoxLayout(c.GroupBox1);
    const int m = ScaleDpi(8, parent);
    group->setContentsMargins(m, ScaleDpi(4, parent), m, m);
    group->setSpacing(ScaleDpi(5, parent));

    auto* pick = new QHBoxLayout;
    pick->setSpacing(ScaleDpi(5, parent));
    c.cbLocations = MakePickList(c.GroupBox1, "cbLocations");
    c.btnOptions = MakeButton(c.GroupBox1, "btnOptions", a.AcOptions, 22, true);
    // A stretch of 1 gives the list the rest of the row; the square options button keeps its size.
    pick->addWidget(c.cbLocations, 1);
    pick->addWidget(c.btnOptions);
    group->addLayout(pick);

    auto* addRemove = new QHBoxLayout;
    addRemove->setSpacing(ScaleDpi(5, parent));
    c.SpeedButtonAdd = MakeButton(c.GroupBox1, "SpeedButtonAdd", a.AcAddLocation, 80);
    c.SpeedButtonDel = MakeButton(c.GroupBox1, "SpeedButtonDel", a.AcRemoveLocation, 80);
    addRemove->addWidget(c.SpeedButtonAdd);
    addRemove->addWidget(c.SpeedButtonDel);
    group->addLayout(addRemove);
    // This gap separates the location commands from the exports.
    group->addSpacing(ScaleDpi(12, parent));

    c.SpeedButton1 = MakeButton(c.GroupBox1, "SpeedButton1", a.AcExportPDF, 170);
    c.SpeedButton2 = MakeButton(c.GroupBox1, "SpeedButton2", a.AcExportXML, 170);
    group->addWidget(c.SpeedButton1);
    group->addWidget(c.SpeedButton2);

    const int margin = ScaleDpi(kControlMargin, parent);
    column->addSpacing(margin);
    column->addWidget(c.GroupBox1);
    column->addSpacing(ScaleDpi(14, parent));
    c.btnUpdate = MakeButton(panel2, "btnUpdate", a.AcUpdate, 187);
    c.btnClose = MakeButton(panel2, "btnClose", a.AcClose, 187);
    auto* buttons = new QVBoxLayout;
    // The 11-pixel margins on each side plus the 187 design width add up to 209 of the panel's
    // 215, at 100%.
    buttons->setContentsMargins(ScaleDpi(11, parent), 0, ScaleDpi(11, parent), 0);
    buttons->setSpacing(ScaleDpi(19, parent));
    buttons->addWidget(c.btnUpdate);
    buttons->addWidget(c.btnClose);
    column->addLayout(buttons);
    // The trailing stretch keeps the group and the buttons at the top when the panel is taller.
    column->addStretch(1);
    return panel2;
}

QTableWidget* MakeUpdateList(QWidget* parent)
{
    // The list starts with no rows and one column, which the header stretches to the full width.
    auto* list = new QTableWidget(0, 1, parent);
    list->setObjectName(QStringLiteral("lvUpdates"));
    list->setHorizontalHeaderLabels({QStringLiteral("vorhandene Updates:")});
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setHighlightSections(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setShowGrid(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single row selection feeds lvUpdatesChange through itemSelectionChanged.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(false);
    // Long entries lose their middle rather than their end, since wrapping is off.
    list->setTextElideMode(Qt::ElideMiddle);
    return list;
}

QFrame* MakeVersionPanel(QWidget* parent, TNimboraControls& c)
{
    QFrame* panel1 = MakePanel(parent, "Panel1", alBottom);
    // The fixed vertical policy keeps the version panel at its natural height; the panel above
    // takes the extra height.
    panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(panel1);
    const int margin = ScaleDpi(kControlMargin, parent);
    rows->setContentsMargins(margin, ScaleDpi(1, parent), margin, 0);
    rows->setSpacing(ScaleDpi(4, parent));

    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(ScaleDpi(6, parent));
    c.Label1 = new QLabel(QStringLiteral("Version:"), panel1);
    c.Label1->setObjectName(QStringLiteral("Label1"));
    c.cbVersion = MakePickList(panel1, "cbVersion");
    c.Label1->setBuddy(c.cbVersion);
    c.btnVersConfig = MakeButton(panel1, "btnVersConfig", c.actions.acVersConfig, 20, true);
    // This undoes MakeButton's flat style for this one button.
    c.btnVersConfig->setAutoRaise(false);
    versionRow->addWidget(c.Label1);
    // The stretch pushes the version list and its button to the right. The list takes stretch 3
    // but never goes below a scaled 241.
    versionRow->addStretch(1);
    c.cbVersion->setMinimumWidth(ScaleDpi(241, parent));
    versionRow->addWidget(c.cbVersion, 3);
    versionRow->addWidget(c.btnVersConfig);
    rows->addLayout(versionRow);

    c.mmLog = new QPlainTextEdit(panel1);
    c.mmLog->setObjectName(QStringLiteral("mmLog"));
    c.mmLog->setReadOnly(true);
    c.mmLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    c.mmLog->setFixedHeight(ScaleDpi(77, parent));
    c.mmLog->setTabChangesFocus(true);
    rows->addWidget(c.mmLog);
    return panel1;
}

} // namespace

void SetActionHint(QAction* action, const std::string& hint)
{
    // HintToToolTip turns the hint text into the tooltip.
    action->setToolTip(HintToToolTip(hint));
}

TNimboraControls BuildNimboraControls(TVemo_Allgemein& window)
{
    TNimboraControls c;
    // The actions are made first, because the menu and every button refer to them.
    c.actions = MakeActions(window);
    c.menu = MakeMenu(window, c.actions);
    // The menu goes into the window layout's menu bar slot, above the panel.
    window.WindowLayout()->setMenuBar(c.menu);

    QWidget* panel = window.Panel();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, ScaleDpi(kControlMargin, &window));
    layout->setSpacing(0);

    c.lblVersion = new QLabel(panel);
    c.lblVersion->setObjectName(QStringLiteral("lblVersion"));
    c.lblVersion->setWordWrap(true);
    c.lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The version note has a fixed scaled height of 71. Longer text wraps inside it instead of
    // moving the panels below.
    c.lblVersion->setFixedHeight(ScaleDpi(71, &window));
    c.lblVersion->setContentsMargins(ScaleDpi(kControlMargin + 2, &window), 0, ScaleDpi(kControlMargin, &window), 0);
    c.lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(c.lblVersion);
    layout->addSpacing(ScaleDpi(4, &window));

    QFrame* oben = MakePanel(panel, "PanelOben", alClient);
    auto* obenLayout = new QHBoxLayout(oben);
    const int margin = ScaleDpi(kControlMargin, &window);
    obenLayout->setContentsMargins(margin, 0, margin, 0);
    obenLayout->setSpacing(margin);
    c.lvUpdates = MakeUpdateList(oben);
    obenLayout->addWidget(c.lvUpdates, 1);
    obenLayout->addWidget(MakeLocationPanel(oben, c));
    // Only the upper panel gets a stretch, so extra window height goes to the update list and the
    // location panel.
    layout->addWidget(oben, 1);
    layout->addSpacing(ScaleDpi(4, &window));
    layout->addWidget(MakeVersionPanel(panel, c));

    c.sbUpdate = new TVemoStatusBar(&window, {50, 250, 50});
    c.sbUpdate->setObjectName(QStringLiteral("sbUpdate"));
    QFont statusFont = DesignFont();
    statusFont.setPointSize(9);
    c.sbUpdate->setFont(statusFont);
    c.sbUpdate->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The status bar sits in the window layout below the panel, outside the panel's disabling
    // during runs.
    window.WindowLayout()->addWidget(c.sbUpdate);

    // The tab order starts where a user starts, at the sites, and follows the layout from there:
    // the location commands, the exports and downloads, the versions, then the update list and
    // the log. Tab leaves the list and the log instead of moving inside them.
    c.lvUpdates->setTabKeyNavigation(false);
    c.mmLog->setTabChangesFocus(true);
    QWidget* const order[] = {c.cbLocations,  c.btnOptions,    c.SpeedButtonAdd, c.SpeedButtonDel,
                              c.SpeedButton1, c.SpeedButton2,  c.btnUpdate,      c.btnClose,
                              c.cbVersion,    c.btnVersConfig, c.lvUpdates,      c.mmLog};
    // The loop links each widget to the next: twelve widgets give eleven links, from cbLocations
    // to mmLog.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // The location list gets the initial focus, matching the start of the tab order.
    c.cbLocations->setFocus(Qt::OtherFocusReason);
    return c;
}

} // namespace nimbora
