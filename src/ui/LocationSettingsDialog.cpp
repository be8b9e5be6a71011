// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocationSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogActions.h"
#include "PlaceSearchDialog.h"
#include "core/EditionCatalogue.h"
#include "geo/TileNumber.h"

namespace nimbora {

namespace {

// A decimal input in the user's number format: thousands separators and six decimals, a
// seventh only when it is not 0 (52,520008; 13,4049541; 32.500.000,500000).
class TCalcEdit final : public QDoubleSpinBox {
public:
    TCalcEdit(double dMin, double dMax, QWidget* parent)
        : QDoubleSpinBox(parent)
    {
        setLocale(QLocale());
        setDecimals(7);
        setRange(dMin, dMax);
        setGroupSeparatorShown(true);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', 7);
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        return text;
    }
};

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A place name as one line: line breaks become blanks.
QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

void TCheckGroupItems::SetEnabled(bool bEnable) const
{
    ct1->setEnabled(bEnable);
    ct2->setEnabled(bEnable);
}

TKOSTRAEinstellungen::TKOSTRAEinstellungen(QWidget* owner)
    : TVemo_Allgemein(owner)
    , acOSM(new QAction(ActionPicture(TActionPicture::Place), QString(), this))
    , AcOk(new QAction(ActionPicture(TActionPicture::Ok), QStringLiteral("&Übernehmen"), this))
    , AcCancel(new QAction(ActionPicture(TActionPicture::Cancel), QStringLiteral("&Abbrechen"), this))
{
    setObjectName(QStringLiteral("KOSTRAEinstellungen"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(Panel());
    auto* group = new QGroupBox(QStringLiteral(" Ort "), Panel());
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, group);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    auto addLine = [&] { grid->addWidget(Separator(group), row++, 0, 1, 3); };
    auto addBox = [&](QCheckBox* box) { grid->addWidget(box, row++, 0, 1, 3); };

    edLocation = new QLineEdit(group);
    edLocation->setObjectName(QStringLiteral("edLocation"));
    btnOSM = new QToolButton(group);
    btnOSM->setObjectName(QStringLiteral("btnOSM"));
    btnOSM->setDefaultAction(acOSM);
    acOSM->setToolTip(QStringLiteral("Ortsnamen über OpenStreetMap ermitteln"));
    auto* nameLabel = new QLabel(QStringLiteral("Ortsname:"), group);
    nameLabel->setBuddy(edLocation);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(edLocation, row, 1);
    grid->addWidget(btnOSM, row, 2);
    ++row;

    auto spin = [&](const char* name, double dMin, double dMax, const char* hint = nullptr) {
        auto* edit = new TCalcEdit(dMin, dMax, group);
        edit->setObjectName(QString::fromLatin1(name));
        if (hint != nullptr)
            edit->setToolTip(QString::fromLatin1(hint));
        return edit;
    };
    auto box = [&](const QString& caption, const char* name) {
        auto* check = new QCheckBox(caption, group);
        check->setObjectName(QString::fromLatin1(name));
        return check;
    };

    addLine();
    cbCoordinate = box(QStringLiteral("Koordinaten"), "cbCoordinate");
    addBox(cbCoordinate);
    edXCoord = spin("edXCoord", -999999999.0, 999999999.0);
    addRow(QStringLiteral("X Position:"), edXCoord);
    edYCoord = spin("edYCoord", -999999999.0, 999999999.0);
    addRow(QStringLiteral("Y Position:"), edYCoord);

    addLine();
    cbLongLat = box(QStringLiteral("Breiten- und Längengrad"), "cbLongLat");
    addBox(cbLongLat);
    // A position off the globe would be stored and looked up as if it were one.
    edLat = spin("edLat", -90.0, 90.0, "Latitude");
    addRow(QStringLiteral("Breitengrad  °N:"), edLat);
    edLong = spin("edLong", -180.0, 180.0, "Longitude");
    addRow(QStringLiteral("Längengrad °O:"), edLong);

    addLine();
    cbTile = box(QStringLiteral("Kachel"), "cbTile");
    addBox(cbTile);
    // Rows and columns beyond the tile numbering would name another tile.
    edRow = new QSpinBox(group);
    edRow->setObjectName(QStringLiteral("edRow"));
    edRow->setRange(0, kMaxTileRow);
    addRow(QStringLiteral("Zeile:"), edRow);
    edCol = new QSpinBox(group);
    edCol->setObjectName(QStringLiteral("edCol"));
    edCol->setRange(0, kMaxTileColumn);
    addRow(QStringLiteral("Spalte:"), edCol);

    addLine();
    cbClassFactor = new QComboBox(group);
    cbClassFactor->setObjectName(QStringLiteral("cbClassFactor"));
    for (const TKCFac& factor : ClassFactorList())
        cbClassFactor->addItem(QString::fromStdString(factor.s));
    addRow(QStringLiteral("Klassenfaktor:"), cbClassFactor);
    mmRem = new QPlainTextEdit(group);
    mmRem->setObjectName(QStringLiteral("mmRem"));
    mmRem->setTabChangesFocus(true);
    mmRem->setFixedHeight(mmRem->fontMetrics().lineSpacing() * 3 + 2 * mmRem->frameWidth() + 8);
    auto* remLabel = new QLabel(QStringLiteral("Bemerkung:"), group);
    remLabel->setBuddy(mmRem);
    grid->addWidget(remLabel, row, 0, Qt::AlignTop);
    grid->addWidget(mmRem, row, 1, 1, 2);
    layout->addWidget(group);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ActionButton(AcCancel, Panel(), "btnCancel"));
    QPushButton* ok = ActionButton(AcOk, Panel(), "btnOk");
    // Enter in an input moves on to the next one; on a focused button it presses that one.
    ok->setDefault(true);
    bottom->addWidget(ok);
    layout->addLayout(bottom);

    FGroupItems = {{cbCoordinate, {edXCoord, edYCoord, klpCoord}},
                   {cbLongLat, {edLong, edLat, klpLongLat}},
                   {cbTile, {edRow, edCol, klpTile}}};
    cbCoordinate->setEnabled(false);
    AcOk->setEnabled(false);
    AcCancel->setEnabled(false);

    setMinimumWidth(365);
    resize(365, sizeHint().height());
    setFixedHeight(sizeHint().height());

    for (QCheckBox* check : {cbCoordinate, cbLongLat, cbTile})
        connect(check, &QCheckBox::clicked, this, [this, check] { cbCoordinateClick(check); });
    // Only signals of the user's own edits reach edURLChange: the program fills the fields
    // with their signals blocked.
    connect(edLocation, &QLineEdit::textEdited, this, [this] { edURLChange(true); });
    for (QDoubleSpinBox* edit : {edXCoord, edYCoord, edLat, edLong})
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this] { edURLChange(true); });
    for (QSpinBox* edit : {edRow, edCol})
        connect(edit, &QSpinBox::valueChanged, this, [this] { edURLChange(true); });
    connect(cbClassFactor, &QComboBox::activated, this, [this] { edURLChange(true); });
    connect(mmRem, &QPlainTextEdit::textChanged, this, [this] { edURLChange(true); });
    connect(acOSM, &QAction::triggered, this, &TKOSTRAEinstellungen::acOSMExecute);
    connect(AcOk, &QAction::triggered, this, &QDialog::accept);
    connect(AcCancel, &QAction::triggered, this, &QDialog::reject);
}

bool TKOSTRAEinstellungen::Dlg(QWidget* owner, TKLocationData& config, const std::vector<std::string>& slNames,
                               const std::string& sLocation, bool bCanAlwaysCancel, bool bHasConnection)
{
    TKOSTRAEinstellungen dialog(owner);
    if (!sLocation.empty())
        dialog.setWindowTitle(QString::fromStdString(sLocation));
    dialog._slTakenNames = slNames;
    dialog.FbAlwaysCancel = bCanAlwaysCancel;
    dialog.Fill(config);
    dialog.SetActiveGroup(config.klp);
    dialog.AcOk->setEnabled(false);
    dialog.acOSM->setEnabled(bHasConnection);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.TakeInto(config);
    return true;
}

void TKOSTRAEinstellungen::Fill(const TKLocationData& config)
{
    const QSignalBlocker b1(edCol), b2(edRow), b3(edLong), b4(edLat), b5(edXCoord), b6(edYCoord), b7(cbClassFactor),
        b8(edLocation), b9(mmRem);
    edCol->setValue(config.iColTile);
    edRow->setValue(config.iRowTile);
    edLong->setValue(config.dLong);
    edLat->setValue(config.dLat);
    edXCoord->setValue(config.dXCoord);
    edYCoord->setValue(config.dYCoord);
    cbClassFactor->setCurrentIndex(static_cast<int>(config.ClassFactorType));
    edLocation->setText(QString::fromStdString(config.sLocation));
    mmRem->setPlainText(QString::fromStdString(config.sRemark));
}

void TKOSTRAEinstellungen::TakeInto(TKLocationData& config) const
{
    config.SetTiles(edCol->value(), edRow->value());
    config.SetLongLat(edLong->value(), edLat->value());
    config.SetCoords(edXCoord->value(), edYCoord->value());
    config.klp = GetActiveGroup();
    config.ClassFactorType = static_cast<TKClassFactor>(std::max(0, cbClassFactor->currentIndex()));
    config.sLocation = edLocation->text().toStdString();
    config.sRemark = mmRem->toPlainText().toStdString();
}

void TKOSTRAEinstellungen::showEvent(QShowEvent* event)
{
    TVemo_Allgemein::showEvent(event);
    if (event->spontaneous())
        return;
    AcOk->setEnabled(IsValidInput());
    AcCancel->setEnabled(FbAlwaysCancel);
}

TKLocationPos TKOSTRAEinstellungen::GetActiveGroup() const
{
    for (const auto& [check, items] : FGroupItems) {
        if (check->isChecked())
            return items.klp;
    }
    return FLastGroup;
}

void TKOSTRAEinstellungen::SetActiveGroup(TKLocationPos klp)
{
    FLastGroup = klp;
    for (const auto& [check, items] : FGroupItems) {
        const QSignalBlocker blocker(check);
        check->setChecked(items.klp == klp);
        items.SetEnabled(check->isChecked());
        if (check->isChecked())
            _cb = check;
    }
}

void TKOSTRAEinstellungen::cbCoordinateClick(QCheckBox* sender)
{
    QCheckBox* const previous = _cb;
    const auto found = std::find_if(FGroupItems.begin(), FGroupItems.end(),
                                    [sender](const auto& group) { return group.first == sender; });
    if (found != FGroupItems.end())
        SetActiveGroup(found->second.klp);
    if (previous == nullptr || previous != sender) {
        edURLChange(sender != nullptr);
        _cb = sender;
    }
}

void TKOSTRAEinstellungen::edURLChange(bool bUserChange)
{
    if (!bUserChange)
        return;
    AcOk->setEnabled(IsValidInput());
    AcCancel->setEnabled(true);
}

bool TKOSTRAEinstellungen::IsValidInput() const
{
    if (!IsNameFree())
        return false;
    const bool coords = cbCoordinate->isChecked() && edXCoord->isEnabled() && edXCoord->value() > 0 &&
                        edYCoord->isEnabled() && edYCoord->value() > 0;
    const bool longLat = cbLongLat->isChecked() && edLat->isEnabled() && edLat->value() > 0 && edLong->isEnabled() &&
                         edLong->value() > 0;
    const bool tile = cbTile->isChecked() && edCol->isEnabled() && edRow->isEnabled();
    return coords || longLat || tile;
}

bool TKOSTRAEinstellungen::IsNameFree() const
{
    const QString name = edLocation->text();
    // The settings file keeps a name on one line; a second line would become a key of its own.
    if (name.isEmpty() || HasLineBreak(name))
        return false;
    if (!_slTakenNames)
        return true;
    const std::string text = name.toStdString();
    return std::find(_slTakenNames->begin(), _slTakenNames->end(), text) == _slTakenNames->end();
}

void TKOSTRAEinstellungen::acOSMExecute()
{
    TLocation location;
    location.sPlace = edLocation->text().toStdString();
    if (!TKOSTRAOSM::Dlg(this, location))
        return;
    {
        const QSignalBlocker b1(edLocation), b2(edLat), b3(edLong);
        edLocation->setText(OneLine(QString::fromStdString(location.sPlace)));
        edLat->setValue(location.dLat);
        edLong->setValue(location.dLon);
    }
    cbLongLat->setChecked(true);
    cbCoordinateClick(cbLongLat);
    cbCoordinateClick(nullptr);
    edURLChange(true);
}

} // namespace nimbora
