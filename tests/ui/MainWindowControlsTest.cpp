// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "ui/ActionImages.h"
#include "ui/BaseWindow.h"
#include "ui/DpiScaling.h"
#include "ui/MainWindowControls.h"
#include "ui/StatusBarProgress.h"

namespace nimbora::test {
namespace {

// Fixture that builds the controls on a bare main-role window; each test gets a fresh store scope,
// window and control set.
class MainWindowControls : public ::testing::Test {
protected:
    // Members are built in declaration order (store, window, c), so the store scope and the window
    // exist before BuildNimboraControls fills the window.
    MainWindowControls()
        : c(BuildNimboraControls(window))
    {
        // The minimum is scaled by the window's DPI, like the fixed sizes checked below. Resizing
        // to it makes every test start at the least size.
        window.setMinimumSize(ScaleDpi(kMinWindowWidth, &window), ScaleDpi(kMinWindowHeight, &window));
        window.resize(window.minimumSize());
        // Showing the window lets the layouts assign real geometry, which the size tests read.
        window.show();
    }
    TStoreScope store;
    TVemo_Allgemein window{nullptr, TWindowRole::Main};
    TNimboraControls c;
};

// One row of the action table: the object name to look up, then the expected caption, tool tip and
// shortcut.
struct TActionCase {
    const char* name;
    const char* caption;
    const char* toolTip;
    QKeySequence shortcut;
};

TEST_F(MainWindowControls, ActionsCarryCaptionHintShortcutAndPicture)
{
    // Captions keep their '&' mnemonic because QAction::text() returns it. Texts with umlauts are
    // compared through fromUtf8.
    const TActionCase cases[] = {
        {"AcExportPDF", "Kostra-Daten als &PDF",
         "Erzeugt anhand des angegebenen Standortes\neine Tabelle mit allen Niederschlagshöhen.",
         QKeySequence(QStringLiteral("Ctrl+P"))},
        {"AcExportXML", "Kostra-Daten als &XML", "Erzeugt eine KOSTRA-XML-Datei anhand\ndes angegebenen Standortes.",
         QKeySequence(QStringLiteral("Ctrl+S"))},
        {"AcOptions", "aktuellen Ort bearbeiten",
         "Öffnet einen Dialog in dem diverse \nStandortangaben angepasst werden können.",
         QKeySequence(QStringLiteral("Ctrl+M"))},
        {"AcClose", "&Schließen", "Schließen", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {"AcUpdate", "Daten aktualisieren",
         "Läd die neueren Versionen der Datensätze\nvon der eingestellten Website herunter.",
         QKeySequence(QStringLiteral("Ctrl+R"))},
        {"AcInfo", "Programminfo", "Programminfo", QKeySequence(QStringLiteral("F1"))},
        {"AcAddLocation", "hinzufügen", "Fügt einen neuen Ort der Liste hinzu.",
         QKeySequence(QStringLiteral("Ctrl+Alt+A"))},
        {"AcRemoveLocation", "entfernen", "Entfernt den aktuell eingestellten Ort aus der List.",
         QKeySequence(QStringLiteral("Ctrl+Alt+R"))},
    };
    for (const TActionCase& t : cases) {
        // Labels any failure in this loop with the action's object name.
        SCOPED_TRACE(t.name);
        auto* action = window.findChild<QAction*>(QString::fromLatin1(t.name));
        // An ASSERT inside the loop returns from the test, so cases after a missing action are not
        // checked.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(t.caption));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(t.toolTip));
        EXPECT_EQ(action->shortcut(), t.shortcut);
        EXPECT_FALSE(action->icon().isNull());
        // With Qt's default window shortcut context, a shortcut fires only while its action sits
        // on a widget of the active window. Adding the action to the window itself covers every
        // focus position.
        EXPECT_TRUE(window.actions().contains(action)) << "the shortcut works wherever the focus is";
    }
    // Starting states: update off and PDF export on.
    EXPECT_FALSE(c.actions.AcUpdate->isEnabled()) << "no update is known at start";
    EXPECT_TRUE(c.actions.AcExportPDF->isEnabled());
    // acVersConfig is not in the table; its only check is that it has no shortcut.
    EXPECT_TRUE(c.actions.acVersConfig->shortcut().isEmpty());
}

TEST_F(MainWindowControls, EightPicturesAtEverySize)
{
    // Every index below kActionImageCount gives an icon with four stored sizes. A 16x16 pixmap
    // must still come out of it.
    for (int i = 0; i < kActionImageCount; ++i) {
        const QIcon icon = ActionImage(i);
        EXPECT_EQ(icon.availableSizes().size(), 4) << i;
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << i;
    }
    // One past the end gives a null icon instead of an out-of-range access.
    EXPECT_TRUE(ActionImage(kActionImageCount).isNull());
}

TEST_F(MainWindowControls, MenuHoldsTheActionsInOrder)
{
    // The bar holds two menus and one plain item.
    const QList<QAction*> top = c.menu->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(top[2]->text(), QStringLiteral("Programminfo")) << "a top-level item without sub-menu";
    EXPECT_EQ(top[2]->menu(), nullptr);
    EXPECT_TRUE(top[2]->icon().isNull()) << "a menu bar would show the picture instead of the caption";
    // Triggering the bar item must reach AcInfo's triggered signal exactly once.
    QSignalSpy info(c.actions.AcInfo, &QAction::triggered);
    top[2]->trigger();
    EXPECT_EQ(info.count(), 1);
    // Separators map to "-", so grouping is compared along with order.
    const auto names = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return list;
    };
    // AcImport, AcShowValues and AcShowMap appear here but not in the action table.
    EXPECT_EQ(names(top[0]->menu()), (QStringList{"AcExportPDF", "AcExportXML", "-", "AcImport", "-", "AcClose"}));
    EXPECT_EQ(names(top[1]->menu()), (QStringList{"AcUpdate", "-", "AcAddLocation", "AcRemoveLocation", "-",
                                                  "AcOptions", "-", "AcShowValues", "AcShowMap"}));
}

TEST_F(MainWindowControls, ButtonsShowTheirActionsAndTwoShowTheImageOnly)
{
    // Buttons take their caption, picture, tip and enabled state from their default action. Only
    // btnOptions and btnVersConfig hide the caption.
    EXPECT_EQ(c.btnOptions->defaultAction(), c.actions.AcOptions);
    EXPECT_EQ(c.btnOptions->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(c.btnVersConfig->defaultAction(), c.actions.acVersConfig);
    EXPECT_EQ(c.btnVersConfig->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(c.SpeedButtonAdd->defaultAction(), c.actions.AcAddLocation);
    EXPECT_EQ(c.SpeedButtonDel->defaultAction(), c.actions.AcRemoveLocation);
    EXPECT_EQ(c.SpeedButton1->defaultAction(), c.actions.AcExportPDF);
    EXPECT_EQ(c.SpeedButton2->defaultAction(), c.actions.AcExportXML);
    EXPECT_EQ(c.btnUpdate->defaultAction(), c.actions.AcUpdate);
    EXPECT_EQ(c.btnClose->defaultAction(), c.actions.AcClose);
    // QToolButton follows the enabled state of its default action.
    c.actions.AcUpdate->setEnabled(false);
    EXPECT_FALSE(c.btnUpdate->isEnabled()) << "a disabled action disables its button";
}

TEST_F(MainWindowControls, NothingIsCutAtTheLeastSize)
{
    // Runs pending layout requests before any geometry is read.
    QApplication::processEvents();
    for (QToolButton* b : {c.SpeedButtonAdd, c.SpeedButtonDel, c.SpeedButton1, c.SpeedButton2, c.btnUpdate, c.btnClose,
                           c.btnOptions, c.btnVersConfig}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // A button at least as large as its size hint has not been squeezed below what its content
        // needs.
        EXPECT_GE(b->width(), b->sizeHint().width()) << "caption and picture fit";
        EXPECT_GE(b->height(), b->sizeHint().height());
        // mapTo gives the button's top-left in window coordinates. The whole rectangle must then
        // lie inside the window, not past its edge.
        const QRect inWindow(b->mapTo(&window, QPoint(0, 0)), b->size());
        EXPECT_TRUE(window.rect().contains(inWindow));
    }
    const QFontMetrics fm(c.Label1->font());
    EXPECT_GE(c.Label1->width(), fm.horizontalAdvance(c.Label1->text()));
    EXPECT_GE(c.GroupBox1->width(), QFontMetrics(c.GroupBox1->font()).horizontalAdvance(c.GroupBox1->title()));
    // Both geometries are in their parents' coordinates, so the list must end left of the panel.
    EXPECT_LT(c.lvUpdates->geometry().right(), c.GroupBox1->parentWidget()->geometry().left())
        << "the update list lies left of the location panel";
    // Fixed design sizes, scaled like the minimum size, so the checks hold at any DPI.
    EXPECT_EQ(c.GroupBox1->parentWidget()->width(), ScaleDpi(215, &window));
    EXPECT_EQ(c.mmLog->height(), ScaleDpi(77, &window));
    EXPECT_EQ(c.lblVersion->height(), ScaleDpi(71, &window));
}

TEST_F(MainWindowControls, GrowingTheWindowGrowsTheListsNotThePanels)
{
    QApplication::processEvents();
    // Base sizes are taken after the layout settles at the least size.
    const QSize list = c.lvUpdates->size();
    const int panel2 = c.GroupBox1->parentWidget()->width();
    const int log = c.mmLog->height();
    const int version = c.cbVersion->width();
    const QSize before = window.size();
    window.resize(before.width() + 200, before.height() + 150);
    QApplication::processEvents();
    // If the window manager refused the size, the deltas below would mean nothing, so the test
    // stops.
    ASSERT_EQ(window.size(), before + QSize(200, 150));
    // All 200 extra pixels of width go to the update list.
    EXPECT_EQ(c.lvUpdates->width(), list.width() + 200);
    EXPECT_NEAR(c.lvUpdates->height(), list.height() + 150, 1) << "the status bar may round differently";
    // The location panel and the log keep their sizes.
    EXPECT_EQ(c.GroupBox1->parentWidget()->width(), panel2);
    EXPECT_EQ(c.mmLog->height(), log);
    // The version box must take more than half of the extra 200 pixels.
    EXPECT_GT(c.cbVersion->width(), version + 100) << "the version list grows with the window";
    EXPECT_EQ(c.btnVersConfig->geometry().right(), c.mmLog->geometry().right()) << "its button stays at the right";
}

TEST_F(MainWindowControls, StatusBarHasThreePanelsOfTheDesignWidths)
{
    // Only the progress and status-text panels have widths checked; the step-counter panel does
    // not.
    ASSERT_EQ(c.sbUpdate->PanelCount(), 3);
    EXPECT_EQ(c.sbUpdate->PanelWidth(kProgressPanel), ScaleDpi(50, &window));
    EXPECT_EQ(c.sbUpdate->PanelWidth(kStatusTextPanel), ScaleDpi(250, &window));
    EXPECT_EQ(c.sbUpdate->font().pointSize(), 9);
}

} // namespace
} // namespace nimbora::test
