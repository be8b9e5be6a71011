// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "PlaceAnswers.h"
#include "ui/LocationSettingsDialog.h"

namespace nimbora::test {
namespace {

// The dialog's controls while it is open.
struct TView {
    explicit TView(QDialog& d)
        : dialog(static_cast<TKOSTRAEinstellungen&>(d))
        , edLocation(Control<QLineEdit>(d, "edLocation"))
        , btnOSM(Control<QToolButton>(d, "btnOSM"))
        , cbCoordinate(Control<QCheckBox>(d, "cbCoordinate"))
        , cbLongLat(Control<QCheckBox>(d, "cbLongLat"))
        , cbTile(Control<QCheckBox>(d, "cbTile"))
        , edXCoord(Control<QDoubleSpinBox>(d, "edXCoord"))
        , edYCoord(Control<QDoubleSpinBox>(d, "edYCoord"))
        , edLat(Control<QDoubleSpinBox>(d, "edLat"))
        , edLong(Control<QDoubleSpinBox>(d, "edLong"))
        , edRow(Control<QSpinBox>(d, "edRow"))
        , edCol(Control<QSpinBox>(d, "edCol"))
        , cbClassFactor(Control<QComboBox>(d, "cbClassFactor"))
        , mmRem(Control<QPlainTextEdit>(d, "mmRem"))
        , ok(Control<QPushButton>(d, "btnOk"))
        , cancel(Control<QPushButton>(d, "btnCancel"))
    {
    }
    // Replaces the text of an input as the user would: select all, type.
    static void TypeInto(QWidget* input, const QString& text)
    {
        QLineEdit* edit = qobject_cast<QLineEdit*>(input);
        if (edit == nullptr)
            edit = input->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    TKOSTRAEinstellungen& dialog;
    QLineEdit* edLocation;
    QToolButton* btnOSM;
    QCheckBox* cbCoordinate;
    QCheckBox* cbLongLat;
    QCheckBox* cbTile;
    QDoubleSpinBox* edXCoord;
    QDoubleSpinBox* edYCoord;
    QDoubleSpinBox* edLat;
    QDoubleSpinBox* edLong;
    QSpinBox* edRow;
    QSpinBox* edCol;
    QComboBox* cbClassFactor;
    QPlainTextEdit* mmRem;
    QPushButton* ok;
    QPushButton* cancel;
};

class LocationSettings : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The add-location call: a fresh record, the existing names, Cancel always possible.
    bool Add(TKLocationData& kld, const std::function<void(TView&)>& act, bool bHasConnection = true)
    {
        return Open(kld, {"Berlin", "Hamburg"}, "neuen Ort hinzufügen", true, bHasConnection, act);
    }
    // The options call on a stored location.
    bool Options(TKLocationData& kld, const std::function<void(TView&)>& act)
    {
        return Open(kld, {"Hamburg"}, "", false, true, act);
    }
    static bool Open(TKLocationData& kld, const std::vector<std::string>& names, const std::string& caption,
                     bool bAlwaysCancel, bool bHasConnection, const std::function<void(TView&)>& act)
    {
        WhenModal([&](QDialog& d) {
            TView view(d);
            act(view);
            if (d.isVisible())
                d.reject();
        });
        return TKOSTRAEinstellungen::Dlg(nullptr, kld, names, caption, bAlwaysCancel, bHasConnection);
    }
    static TKLocationData Stored()
    {
        TKLocationData kld;
        kld.sLocation = "Kläranlage Süd";
        kld.SetLongLat(8.6629, 50.5794);
        kld.SetCoords(32480000.25, 5603000.5);
        kld.SetTiles(12, 34);
        kld.klp = klpLongLat;
        kld.ClassFactorType = cfDIN1986_100;
        kld.sRemark = "Zeile 1\nZeile 2";
        return kld;
    }

    TStoreScope store;
};

TEST_F(LocationSettings, AddOpensOnLatitudeAndLongitudeAndWantsBothAboveZero)
{
    TKLocationData kld;
    kld.Init();
    const bool confirmed = Add(kld, [](TView& v) {
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("neuen Ort hinzufügen"));
        EXPECT_TRUE(v.cbLongLat->isChecked());
        EXPECT_FALSE(v.cbTile->isChecked());
        EXPECT_FALSE(v.cbCoordinate->isEnabled()) << "projected coordinates can't be chosen";
        EXPECT_TRUE(v.edLat->isEnabled());
        EXPECT_FALSE(v.edRow->isEnabled());
        EXPECT_FALSE(v.ok->isEnabled());
        EXPECT_TRUE(v.cancel->isEnabled());
        EXPECT_EQ(v.cbClassFactor->currentText(), QStringLiteral("DWD-Vorgabe (genaue Werte)"));

        TView::TypeInto(v.edLocation, QStringLiteral("Gießen"));
        EXPECT_FALSE(v.ok->isEnabled());
        TView::TypeInto(v.edLat, QStringLiteral("50,5794"));
        EXPECT_FALSE(v.ok->isEnabled()) << "longitude still 0";
        TView::TypeInto(v.edLong, QStringLiteral("8,6629"));
        EXPECT_TRUE(v.ok->isEnabled());
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(kld.sLocation, "Gießen");
    EXPECT_EQ(kld.klp, klpLongLat);
    EXPECT_DOUBLE_EQ(kld.dLat, 50.5794);
    EXPECT_DOUBLE_EQ(kld.dLong, 8.6629);
}

struct TNameCase {
    const char* name;
    bool free;
};

TEST_F(LocationSettings, TakenNamesCountExactly)
{
    TKLocationData kld = Stored();
    kld.sLocation.clear();
    Add(kld, [](TView& v) {
        for (const TNameCase& c : {TNameCase{"Berlin", false}, TNameCase{"berlin", true}, TNameCase{"Berlin ", true},
                                   TNameCase{" Hamburg", true}, TNameCase{"Hamburg", false}, TNameCase{"Bonn", true}}) {
            TView::TypeInto(v.edLocation, QString::fromUtf8(c.name));
            EXPECT_EQ(v.ok->isEnabled(), c.free) << '"' << c.name << '"';
        }
        v.edLocation->selectAll();
        QTest::keyClick(v.edLocation, Qt::Key_Backspace);
        EXPECT_FALSE(v.ok->isEnabled()) << "an empty name";
        v.edLocation->setText(QStringLiteral("Zeile\nZwei"));
        EXPECT_FALSE(v.dialog.IsNameFree()) << "the settings file holds a name on one line";
    });
}

struct TPositionCase {
    const char* lat;
    const char* lon;
    bool valid;
};

TEST_F(LocationSettings, LatitudeAndLongitudeMustBeAboveZeroAndOnTheGlobe)
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Ort";
    Add(kld, [](TView& v) {
        for (const TPositionCase& c : {TPositionCase{"52,5", "13,4", true}, TPositionCase{"-5", "13,4", false},
                                       TPositionCase{"52,5", "0", false}, TPositionCase{"0,000001", "0,000001", true},
                                       TPositionCase{"90", "180", true}}) {
            TView::TypeInto(v.edLat, QString::fromLatin1(c.lat));
            TView::TypeInto(v.edLong, QString::fromLatin1(c.lon));
            EXPECT_EQ(v.ok->isEnabled(), c.valid) << c.lat << " / " << c.lon;
        }
        TView::TypeInto(v.edLat, QStringLiteral("95"));
        EXPECT_LE(v.edLat->value(), 90.0) << "a latitude off the globe is refused";
        TView::TypeInto(v.edLong, QStringLiteral("-181"));
        EXPECT_GE(v.edLong->value(), -180.0);
    });
}

TEST_F(LocationSettings, NumbersShowSixDecimalsInTheUsersFormat)
{
    TKLocationData kld = Stored();
    kld.SetLongLat(13.4049541, 52.52);
    kld.klp = klpLongLat;
    Options(kld, [](TView& v) {
        EXPECT_EQ(v.edLat->text(), QStringLiteral("52,520000"));
        EXPECT_EQ(v.edLong->text(), QStringLiteral("13,4049541")) << "a seventh decimal when it is not 0";
        EXPECT_EQ(v.edXCoord->text(), QStringLiteral("32.480.000,250000"));
        EXPECT_EQ(v.edYCoord->text(), QStringLiteral("5.603.000,500000"));
    });
}

TEST_F(LocationSettings, TileRowAndColumnStayInsideTheNumbering)
{
    TKLocationData kld = Stored();
    kld.klp = klpTile;
    kld.SetTiles(0, 0);
    Options(kld, [](TView& v) {
        EXPECT_TRUE(v.ok->isEnabled()) << "row and column 0 are a tile";
        TView::TypeInto(v.edCol, QStringLiteral("1000"));
        EXPECT_LE(v.edCol->value(), 999) << "column 1000 would name a tile of the next row";
        TView::TypeInto(v.edRow, QStringLiteral("-1"));
        EXPECT_GE(v.edRow->value(), 0);
    });
}

TEST_F(LocationSettings, GroupsActLikeRadioButtons)
{
    TKLocationData kld = Stored();
    kld.klp = klpTile;
    Options(kld, [](TView& v) {
        EXPECT_TRUE(v.cbTile->isChecked());
        EXPECT_FALSE(v.cancel->isEnabled());
        v.cbTile->click();
        EXPECT_TRUE(v.cbTile->isChecked()) << "clicking the checked box leaves it checked";
        EXPECT_TRUE(v.edRow->isEnabled());
        EXPECT_FALSE(v.cancel->isEnabled()) << "the same box again is no change";

        v.cbLongLat->click();
        EXPECT_TRUE(v.cbLongLat->isChecked());
        EXPECT_FALSE(v.cbTile->isChecked());
        EXPECT_FALSE(v.edRow->isEnabled());
        EXPECT_FALSE(v.edCol->isEnabled());
        EXPECT_TRUE(v.edLat->isEnabled());
        EXPECT_TRUE(v.edLong->isEnabled());
        EXPECT_TRUE(v.cancel->isEnabled());
        EXPECT_EQ(v.dialog.GetActiveGroup(), klpLongLat);
    });
}

TEST_F(LocationSettings, OptionsEnableOkAtOnceAndCancelWithTheFirstChange)
{
    TKLocationData kld = Stored();
    const TKLocationData before = kld;
    const bool confirmed = Options(kld, [](TView& v) {
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Einstellungen"));
        EXPECT_TRUE(v.ok->isEnabled());
        EXPECT_FALSE(v.cancel->isEnabled());
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Kläranlage Süd"));
        EXPECT_EQ(v.mmRem->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
        EXPECT_EQ(v.cbClassFactor->currentIndex(), 1);
        v.mmRem->setFocus();
        QTest::keyClicks(v.mmRem, QStringLiteral("!"));
        EXPECT_TRUE(v.cancel->isEnabled());
        // Esc undoes the pending text first, then closes without saving.
        v.edLocation->setFocus();
        QTest::keyClicks(v.edLocation, QStringLiteral("x"));
        PressKey(&v.dialog, Qt::Key_Escape);
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Kläranlage Süd"));
        PressKey(&v.dialog, Qt::Key_Escape);
        EXPECT_FALSE(v.dialog.isVisible());
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(kld.sLocation, before.sLocation);
    EXPECT_EQ(kld.sRemark, before.sRemark);
}

TEST_F(LocationSettings, EscClosesTheAddDialogWithoutAdding)
{
    TKLocationData kld;
    kld.Init();
    EXPECT_FALSE(Add(kld, [](TView& v) { PressKey(&v.dialog, Qt::Key_Escape); }));
    EXPECT_TRUE(kld.sLocation.empty());
}

TEST_F(LocationSettings, ConfirmingTheTileGroupKeepsEveryValueAsItStands)
{
    TKLocationData kld = Stored();
    const bool confirmed = Options(kld, [](TView& v) {
        v.cbTile->click();
        TView::TypeInto(v.edCol, QStringLiteral("56"));
        v.cbClassFactor->setFocus();
        QTest::keyClick(v.cbClassFactor, Qt::Key_Down);
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(kld.klp, klpTile);
    EXPECT_EQ(kld.iColTile, 56);
    EXPECT_EQ(kld.iRowTile, 34);
    EXPECT_DOUBLE_EQ(kld.dLat, 50.5794);
    EXPECT_DOUBLE_EQ(kld.dLong, 8.6629);
    EXPECT_DOUBLE_EQ(kld.dXCoord, 32480000.25);
    EXPECT_DOUBLE_EQ(kld.dYCoord, 5603000.5);
    EXPECT_EQ(kld.ClassFactorType, cfMinimum);
    EXPECT_EQ(kld.sRemark, "Zeile 1\nZeile 2");
}

TEST_F(LocationSettings, WithoutAConnectionThePlaceSearchIsOff)
{
    TKLocationData kld;
    kld.Init();
    Add(
        kld, [](TView& v) { EXPECT_FALSE(v.btnOSM->isEnabled()); }, false);
    Add(kld, [](TView& v) {
        EXPECT_TRUE(v.btnOSM->isEnabled());
        EXPECT_EQ(v.btnOSM->toolTip(), QStringLiteral("Ortsnamen über OpenStreetMap ermitteln"));
    });
}

TEST_F(LocationSettings, APlaceSearchFillsNameAndPositionAndActivatesLatitudeAndLongitude)
{
    const TPlaceServer server;
    TKLocationData kld = Stored();
    kld.klp = klpTile;
    kld.sLocation = "Berlin";
    const bool confirmed = Options(kld, [](TView& v) {
        EXPECT_FALSE(v.cancel->isEnabled());
        WhenModal([](QDialog& search) {
            EXPECT_EQ(search.windowTitle(), QStringLiteral("KOSTRAOSM"));
            Control<QPushButton>(search, "Button3")->click();
            auto* results = Control<QListWidget>(search, "lbResults");
            ASSERT_EQ(results->count(), 2);
            Control<QPushButton>(search, "Button1")->click();
        });
        v.btnOSM->click();
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Berlin, Deutschland"));
        EXPECT_DOUBLE_EQ(v.edLat->value(), 52.5170365);
        EXPECT_DOUBLE_EQ(v.edLong->value(), 13.3888599);
        EXPECT_TRUE(v.cbLongLat->isChecked());
        EXPECT_FALSE(v.cbTile->isChecked());
        EXPECT_FALSE(v.edRow->isEnabled());
        EXPECT_TRUE(v.cancel->isEnabled());
        EXPECT_TRUE(v.ok->isEnabled());
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(kld.sLocation, "Berlin, Deutschland");
    EXPECT_EQ(kld.klp, klpLongLat);
    EXPECT_DOUBLE_EQ(kld.dLat, 52.5170365);
}

TEST_F(LocationSettings, ACancelledPlaceSearchChangesNothing)
{
    const TPlaceServer server;
    TKLocationData kld = Stored();
    Options(kld, [](TView& v) {
        WhenModal([](QDialog& search) { search.reject(); });
        v.btnOSM->click();
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Kläranlage Süd"));
        EXPECT_FALSE(v.cancel->isEnabled());
    });
}

} // namespace
} // namespace nimbora::test
