// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocationSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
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
#include <array>

#include "DialogActions.h"
#include "NumberEdit.h"
#include "PlaceSearchDialog.h"
#include "core/EditionCatalogue.h"
#include "geo/TileNumber.h"

namespace nimbora {

namespace {

// A sunken horizontal line; the grid spans it over all three columns.
QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Either character alone counts, so CR-only and LF-only breaks are refused alike.
bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A place name as one line: line breaks become blanks.
QString OneLine(QString text)
{
    // "\r\n" is replaced first, so that such a break becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// Switches both fields of a position group at once; the group's check box itself is not touched.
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
    // With CustomizeWindowHint and only the title hint, the title bar has no close button, so the
    // dialog is left through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(Panel());
    auto* group = new QGroupBox(QStringLiteral(" Ort "), Panel());
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // Column 1 takes the extra width. Column 2 holds the place search button on the name row; the
    // other fields span columns 1 and 2.
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, group);
        // The buddy lets the label's mnemonic move the focus to the field.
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
    acOSM->setToolTip(QStringLiteral("Ortsnamen über OpenStreetMap ermitteln (Strg+F)"));
    // The place search is also reached from the keyboard, wherever the focus is in the dialog.
    acOSM->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(acOSM);
    auto* nameLabel = new QLabel(QStringLiteral("Ortsname:"), group);
    nameLabel->setBuddy(edLocation);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(edLocation, row, 1);
    grid->addWidget(btnOSM, row, 2);
    ++row;

    auto spin = [&](const char* name, double dMin, double dMax, const char* hint = nullptr) {
        auto* edit = new TNumberEdit(dMin, dMax, group);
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
    // Fill and TakeInto convert between item index and TKClassFactor by a plain cast, so the items
    // must stay in the enum's order.
    for (const TKCFac& factor : ClassFactorList())
        cbClassFactor->addItem(QString::fromStdString(factor.s));
    addRow(QStringLiteral("Klassenfaktor:"), cbClassFactor);
    mmRem = new QPlainTextEdit(group);
    mmRem->setObjectName(QStringLiteral("mmRem"));
    // Tab leaves the remark instead of inserting a tab character.
    mmRem->setTabChangesFocus(true);
    // Room for three lines plus the frame, so that the dialog's fixed height does not depend on
    // the remark's length.
    mmRem->setFixedHeight(mmRem->fontMetrics().lineSpacing() * 3 + 2 * mmRem->frameWidth() + 8);
    auto* remLabel = new QLabel(QStringLiteral("Bemerkung:"), group);
    remLabel->setBuddy(mmRem);
    grid->addWidget(remLabel, row, 0, Qt::AlignTop);
    grid->addWidget(mmRem, row, 1, 1, 2);
    layout->addWidget(group);
    // Why "Übernehmen" stays disabled, once the user has changed something; two lines' room is
    // kept, so that the dialog does not change its height while the user types.
    lbProblem = new QLabel(Panel());
    lbProblem->setObjectName(QStringLiteral("lbProblem"));
    lbProblem->setWordWrap(true);
    lbProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    lbProblem->setMinimumHeight(lbProblem->fontMetrics().lineSpacing() * 2);
    lbProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lbProblem);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ActionButton(AcCancel, Panel(), "btnCancel"));
    QPushButton* ok = ActionButton(AcOk, Panel(), "btnOk");
    // Enter in an input moves on to the next one; on a focused button it presses that one.
    ok->setDefault(true);
    bottom->addWidget(ok);
    layout->addLayout(bottom);

    // Pairs each check box with its two fields and its position kind; GetActiveGroup goes through
    // this order.
    FGroupItems = {{cbCoordinate, {edXCoord, edYCoord, klpCoord}},
                   {cbLongLat, {edLong, edLat, klpLongLat}},
                   {cbTile, {edRow, edCol, klpTile}}};
    // Nothing enables this box again, so the user cannot pick the coordinate group. SetActiveGroup
    // can still check it for a record that uses it.
    cbCoordinate->setEnabled(false);
    AcOk->setEnabled(false);
    // Both buttons stay off until showEvent decides on them for the filled-in record.
    AcCancel->setEnabled(false);

    setMinimumWidth(365);
    resize(365, sizeHint().height());
    // The height is fixed at its hint, which includes the two lines reserved in lbProblem.
    setFixedHeight(sizeHint().height());

    for (QCheckBox* check : {cbCoordinate, cbLongLat, cbTile})
        connect(check, &QCheckBox::clicked, this, [this, check] { cbCoordinateClick(check); });
    // Only signals of the user's own edits reach edURLChange: the program fills the fields
    // with their signals blocked.
    connect(edLocation, &QLineEdit::textEdited, this, [this] { edURLChange(true); });
    for (TNumberEdit* edit : {edXCoord, edYCoord, edLat, edLong})
        connect(edit, &QLineEdit::textEdited, this, [this] { edURLChange(true); });
    for (QSpinBox* edit : {edRow, edCol})
        connect(edit, &QSpinBox::valueChanged, this, [this] { edURLChange(true); });
    connect(cbClassFactor, &QComboBox::activated, this, [this] { edURLChange(true); });
    // textChanged also fires on setPlainText; Fill blocks it, so only typing counts.
    connect(mmRem, &QPlainTextEdit::textChanged, this, [this] { edURLChange(true); });
    connect(acOSM, &QAction::triggered, this, &TKOSTRAEinstellungen::acOSMExecute);
    connect(AcOk, &QAction::triggered, this, &QDialog::accept);
    connect(AcCancel, &QAction::triggered, this, &QDialog::reject);
}

// The record is written only on acceptance, so cancelling leaves `config` as it was. The order
// matters: the taken names and the cancel rule are set before Fill, the group is chosen after it,
// and Ok is disabled again until the dialog shows. The place search needs `bHasConnection`.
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
    // The blockers stay in force until Fill returns, so none of the settings below counts as a
    // user edit.
    const QSignalBlocker b1(edCol), b2(edRow), b3(edLong), b4(edLat), b5(edXCoord), b6(edYCoord), b7(cbClassFactor),
        b8(edLocation), b9(mmRem);
    edCol->setValue(config.iColTile);
    edRow->setValue(config.iRowTile);
    edLong->SetValue(config.dLong);
    edLat->SetValue(config.dLat);
    edXCoord->SetValue(config.dXCoord);
    edYCoord->SetValue(config.dYCoord);
    cbClassFactor->setCurrentIndex(static_cast<int>(config.ClassFactorType));
    edLocation->setText(QString::fromStdString(config.sLocation));
    mmRem->setPlainText(QString::fromStdString(config.sRemark));
}

void TKOSTRAEinstellungen::TakeInto(TKLocationData& config) const
{
    // Tiles are always taken, whichever group is active.
    config.SetTiles(edCol->value(), edRow->value());
    // A pair the user left unreadable (only possible outside the active group) keeps what the
    // record held.
    if (edLong->Value() && edLat->Value())
        config.SetLongLat(*edLong->Value(), *edLat->Value());
    if (edXCoord->Value() && edYCoord->Value())
        config.SetCoords(*edXCoord->Value(), *edYCoord->Value());
    config.klp = GetActiveGroup();
    // No selection (-1) becomes the first class factor.
    config.ClassFactorType = static_cast<TKClassFactor>(std::max(0, cbClassFactor->currentIndex()));
    config.sLocation = edLocation->text().toStdString();
    config.sRemark = mmRem->toPlainText().toStdString();
}

void TKOSTRAEinstellungen::showEvent(QShowEvent* event)
{
    TVemo_Allgemein::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, keep the button states set by the
    // user's edits.
    if (event->spontaneous())
        return;
    // An already complete record can be accepted at once. Cancel is offered from the start only
    // with FbAlwaysCancel, otherwise only after the first user change.
    AcOk->setEnabled(IsValidInput());
    AcCancel->setEnabled(FbAlwaysCancel);
}

// The first checked box wins. With none checked, the group last set by SetActiveGroup is kept.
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
        // Blocks toggled and the like. Checking only the chosen box and enabling only its fields
        // makes the boxes act as radio buttons, and a click that unchecks the active box checks it
        // again.
        const QSignalBlocker blocker(check);
        check->setChecked(items.klp == klp);
        items.SetEnabled(check->isChecked());
        // A kind matching no box leaves _cb unchanged.
        if (check->isChecked())
            _cb = check;
    }
}

void TKOSTRAEinstellungen::cbCoordinateClick(QCheckBox* sender)
{
    // Read before SetActiveGroup, which sets _cb to the sender's box.
    QCheckBox* const previous = _cb;
    const auto found = std::find_if(FGroupItems.begin(), FGroupItems.end(),
                                    [sender](const auto& group) { return group.first == sender; });
    if (found != FGroupItems.end())
        SetActiveGroup(found->second.klp);
    // Switching groups counts as a user change, while clicking the active box again does not. A
    // null sender counts as no change and clears _cb, so the next click on any box counts.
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
    // Once the user has changed anything, Cancel stays available.
    AcCancel->setEnabled(true);
    lbProblem->setText(InputProblem());
}

namespace {

// A disabled field, an unreadable or empty value, and zero or negative values all fail.
bool IsAboveZero(const TNumberEdit* edit)
{
    return edit->isEnabled() && edit->Value() && *edit->Value() > 0;
}

} // namespace

bool TKOSTRAEinstellungen::IsValidInput() const
{
    if (!IsNameFree())
        return false;
    const bool coords = cbCoordinate->isChecked() && IsAboveZero(edXCoord) && IsAboveZero(edYCoord);
    const bool longLat = cbLongLat->isChecked() && IsAboveZero(edLat) && IsAboveZero(edLong);
    // The tile group needs only enabled fields; their spin box ranges already bound the numbers, 0
    // included.
    const bool tile = cbTile->isChecked() && edCol->isEnabled() && edRow->isEnabled();
    return coords || longLat || tile;
}

// Answers the first problem found. Line break comes first, then a taken name, then, for each
// checked number group, the field's own message and the "above zero" rule. An empty name or the
// tile group gives no text.
QString TKOSTRAEinstellungen::InputProblem() const
{
    const QString name = edLocation->text();
    if (HasLineBreak(name))
        return QStringLiteral("Der Ortsname muss in einer Zeile stehen.");
    if (!name.isEmpty() && !IsNameFree())
        return QStringLiteral("Der Name \u201E") + name + QStringLiteral("\u201C ist schon vergeben.");
    // Each number field with the caption used in its message.
    const std::pair<QCheckBox*, std::array<std::pair<TNumberEdit*, const char*>, 2>> groups[] = {
        {cbCoordinate, {{{edXCoord, "X Position"}, {edYCoord, "Y Position"}}}},
        {cbLongLat, {{{edLat, "Breitengrad"}, {edLong, "Längengrad"}}}},
    };
    for (const auto& [check, fields] : groups) {
        if (!check->isChecked())
            continue;
        for (const auto& [edit, caption] : fields)
            if (const QString problem = edit->Problem(QString::fromUtf8(caption)); !problem.isEmpty())
                return problem;
        if (!IsAboveZero(fields[0].first) || !IsAboveZero(fields[1].first))
            return check == cbLongLat ? QStringLiteral("Breiten- und Längengrad müssen größer als 0 sein.")
                                      : QStringLiteral("X- und Y-Position müssen größer als 0 sein.");
    }
    return {};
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
    // Exact comparison of the whole name with each taken name. Dlg always supplies a list, though
    // it may be empty.
    return std::find(_slTakenNames->begin(), _slTakenNames->end(), text) == _slTakenNames->end();
}

void TKOSTRAEinstellungen::acOSMExecute()
{
    TLocation location;
    location.sPlace = edLocation->text().toStdString();
    // The current name is the search's starting text; a cancelled search changes nothing.
    if (!TKOSTRAOSM::Dlg(this, location))
        return;
    {
        const QSignalBlocker b1(edLocation), b2(edLat), b3(edLong);
        // OneLine, since IsNameFree refuses a name with a line break.
        edLocation->setText(OneLine(QString::fromStdString(location.sPlace)));
        edLat->SetValue(location.dLat);
        edLong->SetValue(location.dLon);
    }
    cbLongLat->setChecked(true);
    // setChecked emits no clicked, so the group switch is run by hand. The null call then clears
    // _cb, and edURLChange(true) counts the search result as a user change.
    cbCoordinateClick(cbLongLat);
    cbCoordinateClick(nullptr);
    edURLChange(true);
}

} // namespace nimbora
