// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TKOSTRAEinstellungen, the location settings: the name of one location, how it is given
// (latitude and longitude, or a tile by row and column; projected X/Y is shown but can't be
// chosen), its class factor and a remark. The place search fills in name and position.
//
//   TKLocationData kld;
//   kld.Init();
//   if (TKOSTRAEinstellungen::Dlg(this, kld, names, "neuen Ort hinzufügen", true, connected))
//       config.AddLocation(kld);
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "ui/BaseWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace nimbora {

class TNumberEdit;

// The two inputs of one way of giving a location, and that way.
struct TCheckGroupItems {
    QWidget* ct1 = nullptr;
    QWidget* ct2 = nullptr;
    TKLocationPos klp = klpLongLat;
    void SetEnabled(bool bEnable) const;
};

class TKOSTRAEinstellungen : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Shows the dialog modally over `owner` for the record `config`. `slNames` are the names
    // the location may not get (compared exactly); `sLocation`, when not empty, becomes the
    // caption. Cancel starts enabled only with `bCanAlwaysCancel` (else with the first change;
    // Esc always cancels); the place search is offered only with `bHasConnection`. True when
    // the user confirmed; only then is `config` changed: all three value pairs as they stand
    // in the fields, the active group as `klp`, class factor, name and remark.
    static bool Dlg(QWidget* owner, TKLocationData& config, const std::vector<std::string>& slNames,
                    const std::string& sLocation, bool bCanAlwaysCancel, bool bHasConnection);

    explicit TKOSTRAEinstellungen(QWidget* owner = nullptr);

    // The way of the first checked group (coordinates, latitude/longitude, tile); with none
    // checked, the one last set.
    TKLocationPos GetActiveGroup() const;
    // Checks the group of `klp` and enables its inputs, the others unchecked and disabled;
    // a value of no group leaves all unchecked. Runs no click handler.
    void SetActiveGroup(TKLocationPos klp);

    // A free name and a complete position of the active group (latitude and longitude both
    // above 0, any tile).
    bool IsValidInput() const;
    // Not empty, on one line, and none of the taken names (letter case and blanks count).
    bool IsNameFree() const;
    // Why the input cannot be taken, for the user (a number that is none or out of range, a
    // taken name, a position not above 0); empty when it can or when only the name is missing.
    QString InputProblem() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const TKLocationData& config);
    void TakeInto(TKLocationData& config) const;
    void cbCoordinateClick(QCheckBox* sender);
    // Re-evaluates OK and enables Cancel; only for changes the user made.
    void edURLChange(bool bUserChange);
    void acOSMExecute();

    std::vector<std::pair<QCheckBox*, TCheckGroupItems>> FGroupItems;
    bool FbAlwaysCancel = false;
    QCheckBox* _cb = nullptr;
    std::optional<std::vector<std::string>> _slTakenNames;
    TKLocationPos FLastGroup = klpLongLat;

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
    QAction* acOSM;
    QAction* AcOk;
    QAction* AcCancel;
};

} // namespace nimbora
