// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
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
#include "frame/FormatSettings.h"
#include "ui/LocationSettingsDialog.h"
#include "ui/NumberEdit.h"

namespace nimbora::test {
namespace {

// The dialog's controls while it is open.
struct TView {
    // Looks up each control once by its design name; a missing name fails the test through Control
    // and leaves that member null.
    explicit TView(QDialog& d)
        : dialog(static_cast<TKOSTRAEinstellungen&>(d))
        , edLocation(Control<QLineEdit>(d, "edLocation"))
        , btnOSM(Control<QToolButton>(d, "btnOSM"))
        , cbCoordinate(Control<QCheckBox>(d, "cbCoordinate"))
        , cbLongLat(Control<QCheckBox>(d, "cbLongLat"))
        , cbTile(Control<QCheckBox>(d, "cbTile"))
        , edXCoord(Control<TNumberEdit>(d, "edXCoord"))
        , edYCoord(Control<TNumberEdit>(d, "edYCoord"))
        , edLat(Control<TNumberEdit>(d, "edLat"))
        , edLong(Control<TNumberEdit>(d, "edLong"))
        , edRow(Control<QSpinBox>(d, "edRow"))
        , edCol(Control<QSpinBox>(d, "edCol"))
        , cbClassFactor(Control<QComboBox>(d, "cbClassFactor"))
        , mmRem(Control<QPlainTextEdit>(d, "mmRem"))
        , lbProblem(Control<QLabel>(d, "lbProblem"))
        , ok(Control<QPushButton>(d, "btnOk"))
        , cancel(Control<QPushButton>(d, "btnCancel"))
    {
    }
    // Replaces the text of an input as the user would: select all, type.
    static void TypeInto(QWidget* input, const QString& text)
    {
        // A spin box, or any input that is no QLineEdit, gets the keys through the line edit
        // inside it.
        QLineEdit* edit = qobject_cast<QLineEdit*>(input);
        if (edit == nullptr)
            edit = input->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty text types nothing, so Backspace is needed to delete the
        // selection and leave the field empty.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Cast without a check: a TView may only be built on a TKOSTRAEinstellungen dialog.
    TKOSTRAEinstellungen& dialog;
    QLineEdit* edLocation;
    QToolButton* btnOSM;
    QCheckBox* cbCoordinate;
    QCheckBox* cbLongLat;
    QCheckBox* cbTile;
    TNumberEdit* edXCoord;
    TNumberEdit* edYCoord;
    TNumberEdit* edLat;
    TNumberEdit* edLong;
    QSpinBox* edRow;
    QSpinBox* edCol;
    QComboBox* cbClassFactor;
    QPlainTextEdit* mmRem;
    QLabel* lbProblem;
    QPushButton* ok;
    QPushButton* cancel;
};

class LocationSettings : public ::testing::Test {
protected:
    // Typed texts such as "50,5794" and expected texts such as "32.480.000,250000" rely on this
    // German default; TearDown sets it back to C so that later tests don't inherit it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The add-location call: a fresh record, the existing names, Cancel always possible.
    bool Add(TKLocationData& kld, const std::function<void(TView&)>& act, bool bHasConnection = true)
    {
        // Two taken names and a caption; bAlwaysCancel is true, so Cancel is enabled from the
        // start; the connection is there unless the test turns it off.
        return Open(kld, {"Berlin", "Hamburg"}, "neuen Ort hinzufügen", true, bHasConnection, act);
    }
    // The options call on a stored location.
    bool Options(TKLocationData& kld, const std::function<void(TView&)>& act)
    {
        // Only Hamburg is taken and the caption is empty, so the dialog shows its own title
        // "Einstellungen"; Cancel is not forced on.
        return Open(kld, {"Hamburg"}, "", false, true, act);
    }
    static bool Open(TKLocationData& kld, const std::vector<std::string>& names, const std::string& caption,
                     bool bAlwaysCancel, bool bHasConnection, const std::function<void(TView&)>& act)
    {
        // Armed before Dlg because Dlg does not return until the dialog closes; act then runs
        // inside the dialog's own event loop.
        WhenModal([&](QDialog& d) {
            TView view(d);
            act(view);
            // A dialog that act left open is rejected so that Dlg returns; without this the test
            // would wait forever.
            if (d.isVisible())
                d.reject();
        });
        // True only when the dialog was confirmed; Escape, Cancel and the rejection above all give
        // false.
        return TKOSTRAEinstellungen::Dlg(nullptr, kld, names, caption, bAlwaysCancel, bHasConnection);
    }
    // A complete stored location: all three kinds of position are set, the latitude and longitude
    // group is active, and the class factor is cfDIN1986_100, which the options test expects at
    // combo index 1.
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

    // Built before SetUp and destroyed after TearDown, so each test opens and closes its own store
    // file.
    TStoreScope store;
};

// Order matters here: with only the name and the latitude typed, the longitude is still 0 from
// Init, and OK stays off until it is above 0.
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

// The check is exact: case and leading or trailing spaces make a different name, so "berlin",
// "Berlin " and " Hamburg" are free while "Berlin" and "Hamburg" are taken.
TEST_F(LocationSettings, TakenNamesCountExactly)
{
    TKLocationData kld = Stored();
    // Only the name is cleared; the stored position stays valid, so OK depends on the name alone.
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
        // setText is used because typing Return would not put a line break into a line edit;
        // IsNameFree is asked directly for that case.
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
        // "0,000001" counts as above 0, and 90 / 180 show that the edges of the globe are
        // accepted; -5 and 0 fail the rule that both must be above 0.
        for (const TPositionCase& c : {TPositionCase{"52,5", "13,4", true}, TPositionCase{"-5", "13,4", false},
                                       TPositionCase{"52,5", "0", false}, TPositionCase{"0,000001", "0,000001", true},
                                       TPositionCase{"90", "180", true}}) {
            TView::TypeInto(v.edLat, QString::fromLatin1(c.lat));
            TView::TypeInto(v.edLong, QString::fromLatin1(c.lon));
            EXPECT_EQ(v.ok->isEnabled(), c.valid) << c.lat << " / " << c.lon;
        }
        // A latitude of 95 gives no value at all, and the message names the allowed range instead
        // of the sign.
        TView::TypeInto(v.edLat, QStringLiteral("95"));
        EXPECT_FALSE(v.edLat->Value()) << "a latitude off the globe is refused";
        EXPECT_FALSE(v.ok->isEnabled());
        EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Breitengrad: die Zahl muss zwischen -90 und 90 liegen."));
        TView::TypeInto(v.edLat, QStringLiteral("52,5"));
        TView::TypeInto(v.edLong, QStringLiteral("-181"));
        EXPECT_FALSE(v.edLong->Value());
        EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Längengrad: die Zahl muss zwischen -180 und 180 liegen."));
        // -13 is on the globe, so the message changes to the rule that both must be above 0.
        TView::TypeInto(v.edLong, QStringLiteral("-13"));
        EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Breiten- und Längengrad müssen größer als 0 sein."));
    });
}

// What the user types into a number field, under the user's format: the decimal separator of the
// locale and a decimal point read alike; a text that is no number stays as typed, with the
// reason beside the disabled "Übernehmen", and is never taken as another number.
TEST_F(LocationSettings, TypedNumbersAreReadOrRefusedWithAReason)
{
    // Under both formats a comma and a point are each read as the decimal separator, and
    // surrounding spaces are ignored; "52,5,1", "52.51x", "abc" and an empty text give no value.
    const struct {
        const char* what;
        TFormatSettings fs;
        const char* typed;
        std::optional<double> value;
    } cases[] = {
        {"German", TFormatSettings::German(), "52,517", 52.517},
        {"German", TFormatSettings::German(), "52.517", 52.517},
        {"German", TFormatSettings::German(), " 52,5170365 ", 52.5170365},
        {"German", TFormatSettings::German(), "52.51x", std::nullopt},
        {"German", TFormatSettings::German(), "52,5,1", std::nullopt},
        {"German", TFormatSettings::German(), "", std::nullopt},
        {"English", TFormatSettings::EnglishUS(), "52.517", 52.517},
        {"English", TFormatSettings::EnglishUS(), "52,517", 52.517},
        {"English", TFormatSettings::EnglishUS(), "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        // The user format holds for this one case, inside the scope of the loop body.
        const TScopedUserFormat scope(c.fs);
        TKLocationData kld;
        kld.Init();
        kld.sLocation = "Ort";
        const bool confirmed = Add(kld, [&](TView& v) {
            // The longitude is typed first, so whether OK is enabled depends on the latitude
            // alone.
            TView::TypeInto(v.edLong, QStringLiteral("13,389"));
            TView::TypeInto(v.edLat, QString::fromUtf8(c.typed));
            EXPECT_EQ(v.edLat->text(), QString::fromUtf8(c.typed)) << "the text stays as typed";
            EXPECT_EQ(v.ok->isEnabled(), c.value.has_value()) << c.what << " " << c.typed;
            if (c.value) {
                EXPECT_EQ(v.lbProblem->text(), QString());
                // Return makes the field show its value again through ShownText, so the text
                // afterwards may differ from what was typed (" 52,5170365 " loses its spaces).
                QTest::keyClick(v.edLat, Qt::Key_Return);
                EXPECT_EQ(v.edLat->text(), TNumberEdit::ShownText(*c.value)) << "shown as it was read";
                v.ok->click();
            } else if (*c.typed != '\0') {
                EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Breitengrad: \u201E") +
                                                   QString::fromUtf8(c.typed).trimmed() +
                                                   QStringLiteral("\u201C ist keine Zahl."));
            } else {
                EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Breitengrad: bitte eine Zahl eingeben."));
            }
        });
        // Only a valid case clicks OK; in the other cases the dialog stays open until Open rejects
        // it, so Dlg returns false.
        EXPECT_EQ(confirmed, c.value.has_value()) << c.what << " " << c.typed;
        if (c.value) {
            EXPECT_DOUBLE_EQ(kld.dLat, *c.value) << c.what << " " << c.typed;
            EXPECT_DOUBLE_EQ(kld.dLong, 13.389) << c.what;
        }
    }
}

TEST_F(LocationSettings, NumbersShowSixDecimalsInTheUsersFormat)
{
    TKLocationData kld = Stored();
    // 52.52 shows six decimals as "52,520000"; 13.4049541 has a seventh decimal that is not 0 and
    // shows it; the coordinates also get thousands separators.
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
    // Row and column 0 are valid; the spin boxes clamp what is typed, so 1000 cannot get above 999
    // and -1 cannot get below 0.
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
    // The tile group is stored, so a click on its box is no change and Cancel stays off; switching
    // to latitude and longitude enables those fields, disables row and column and counts as a
    // change.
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
    // In the options dialog OK is on from the start and Cancel comes on with the first edit. The
    // first Escape only takes back the pending "x", and the second Escape closes the dialog, so
    // the record keeps its stored name and remark.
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

// Esc in a changed field brings back what the field held when it took the focus and leaves the
// dialog open; a second Esc closes it without a change. Number fields, spin boxes and the
// class-factor box alike.
TEST_F(LocationSettings, EscBringsBackTheFieldsValueFirst)
{
    // Each case pairs a getter for what the field shows with an edit that changes it.
    const struct {
        const char* what;
        std::function<QString(TView&)> shown;
        std::function<void(TView&)> change;
    } cases[] = {
        {"latitude", [](TView& v) { return v.edLat->text(); },
         [](TView& v) { TView::TypeInto(v.edLat, QStringLiteral("51,1")); }},
        {"row", [](TView& v) { return v.edRow->text(); },
         [](TView& v) { TView::TypeInto(v.edRow, QStringLiteral("7")); }},
        {"class factor", [](TView& v) { return v.cbClassFactor->currentText(); },
         [](TView& v) {
             v.cbClassFactor->setFocus();
             QTest::keyClick(v.cbClassFactor, Qt::Key_Down);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TKLocationData kld = Stored();
        // The row case needs the tile group active, otherwise the row spin box would be disabled;
        // the other cases use the latitude and longitude group.
        kld.klp = std::string_view(c.what) == "row" ? klpTile : klpLongLat;
        const bool confirmed = Options(kld, [&](TView& v) {
            const QString before = c.shown(v);
            c.change(v);
            // An ASSERT here leaves only the lambda; Open then rejects the dialog that is still
            // open.
            ASSERT_NE(c.shown(v), before);
            PressKey(&v.dialog, Qt::Key_Escape);
            EXPECT_EQ(c.shown(v), before);
            EXPECT_TRUE(v.dialog.isVisible()) << "the first Esc only brings back the field";
            PressKey(&v.dialog, Qt::Key_Escape);
            EXPECT_FALSE(v.dialog.isVisible());
        });
        EXPECT_FALSE(confirmed);
        // After the rejected dialog the record still holds the values from Stored.
        EXPECT_EQ(kld.dLat, 50.5794);
        EXPECT_EQ(kld.iRowTile, 34);
        EXPECT_EQ(kld.ClassFactorType, cfDIN1986_100);
    }
}

TEST_F(LocationSettings, EscClosesTheAddDialogWithoutAdding)
{
    TKLocationData kld;
    kld.Init();
    // Escape closes the add dialog as a rejection: Dlg returns false and the name stays empty.
    EXPECT_FALSE(Add(kld, [](TView& v) { PressKey(&v.dialog, Qt::Key_Escape); }));
    EXPECT_TRUE(kld.sLocation.empty());
}

TEST_F(LocationSettings, ConfirmingTheTileGroupKeepsEveryValueAsItStands)
{
    TKLocationData kld = Stored();
    const bool confirmed = Options(kld, [](TView& v) {
        // Switches to the tile group, changes the column and moves the class factor one entry down
        // from index 1, which the checks below expect to be cfMinimum.
        v.cbTile->click();
        TView::TypeInto(v.edCol, QStringLiteral("56"));
        v.cbClassFactor->setFocus();
        QTest::keyClick(v.cbClassFactor, Qt::Key_Down);
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(kld.klp, klpTile);
    EXPECT_EQ(kld.iColTile, 56);
    // Confirming the tile group keeps the stored latitude, longitude, coordinates, row and remark
    // as they were.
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
    // With bHasConnection false the place search button is disabled.
    Add(
        kld, [](TView& v) { EXPECT_FALSE(v.btnOSM->isEnabled()); }, false);
    Add(kld, [](TView& v) {
        EXPECT_TRUE(v.btnOSM->isEnabled());
        EXPECT_EQ(v.btnOSM->toolTip(), QStringLiteral("Ortsnamen über OpenStreetMap ermitteln (Strg+F)"));
    });
}

TEST_F(LocationSettings, APlaceSearchFillsNameAndPositionAndActivatesLatitudeAndLongitude)
{
    // The place server lives for the whole test, so the search dialog that the dialog opens can
    // reach it.
    const TPlaceServer server;
    TKLocationData kld = Stored();
    kld.klp = klpTile;
    kld.sLocation = "Berlin";
    const bool confirmed = Options(kld, [](TView& v) {
        EXPECT_FALSE(v.cancel->isEnabled());
        WhenModal([](QDialog& search) {
            EXPECT_EQ(search.windowTitle(), QStringLiteral("KOSTRAOSM"));
            // Button3 starts the search for the name in the field ("Berlin"); Button1 takes the
            // current result, here the first one.
            Control<QPushButton>(search, "Button3")->click();
            auto* results = Control<QListWidget>(search, "lbResults");
            ASSERT_EQ(results->count(), 2);
            Control<QPushButton>(search, "Button1")->click();
        });
        // The click opens the search dialog modally, which is why WhenModal is armed just before;
        // when the click returns, the fields already show the place that was taken.
        v.btnOSM->click();
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Berlin, Deutschland"));
        EXPECT_DOUBLE_EQ(v.edLat->Value().value_or(0), 52.5170365);
        EXPECT_DOUBLE_EQ(v.edLong->Value().value_or(0), 13.3888599);
        // Taking a place switches the active group from tiles to latitude and longitude and counts
        // as a change, so Cancel comes on.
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

// A place west of Greenwich cannot be taken (both coordinates must be above 0): the dialog says
// why instead of leaving "Übernehmen" silently disabled.
TEST_F(LocationSettings, APlaceThatCannotBeTakenSaysWhy)
{
    const TPlaceServer server;
    TKLocationData kld;
    kld.Init();
    const bool confirmed = Add(kld, [](TView& v) {
        TView::TypeInto(v.edLocation, QStringLiteral("Berlin"));
        WhenModal([](QDialog& search) {
            Control<QPushButton>(search, "Button3")->click();
            auto* results = Control<QListWidget>(search, "lbResults");
            ASSERT_EQ(results->count(), 2);
            // Row 1 is the result "Berlin, Wisconsin", whose longitude is below 0, so OK stays off
            // and the reason is shown.
            results->setCurrentRow(1);
            Control<QPushButton>(search, "Button1")->click();
        });
        v.btnOSM->click();
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Berlin, Wisconsin"));
        EXPECT_FALSE(v.ok->isEnabled());
        EXPECT_EQ(v.lbProblem->text(), QStringLiteral("Breiten- und Längengrad müssen größer als 0 sein."));
    });
    EXPECT_FALSE(confirmed);
}

TEST_F(LocationSettings, ACancelledPlaceSearchChangesNothing)
{
    const TPlaceServer server;
    TKLocationData kld = Stored();
    Options(kld, [](TView& v) {
        // A rejected search leaves the name as it was and Cancel off, because nothing counts as a
        // change.
        WhenModal([](QDialog& search) { search.reject(); });
        v.btnOSM->click();
        EXPECT_EQ(v.edLocation->text(), QStringLiteral("Kläranlage Süd"));
        EXPECT_FALSE(v.cancel->isEnabled());
    });
}

} // namespace
} // namespace nimbora::test
