// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPopupComboBoxButton: an editable drop-down list holding a history of entries, with a small
// square delete button at its right end. The place search uses it as its search field: the
// list is the search history, the button removes the current text from it.
//
// Events (each gets the control as sender; an error it raises is shown as
// "TPopupComboBoxButton.<inner handler>: message" and the control carries on):
// - OnAuswahlChange: every edit of the text by the user (each keystroke) and every pick from
//   the open list; text or selection set by the program raise nothing;
// - OnAuswahlClick: the list was picked from;
// - OnKeyPress: each character typed into the field, Enter as '\r'; a character the handler
//   sets to 0 is dropped;
// - OnButtonClick: the delete button.
#include <QFrame>
#include <QIcon>
#include <functional>
#include <string>

class QComboBox;
class QToolButton;

namespace nimbora {

enum TButtonModePBox : int { Loeschenaktiv = 0, loescheninaktiv = 1 };

class TPopupComboBoxButton : public QFrame {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TPopupComboBoxButton* sender)>;
    using TKeyPressEvent = std::function<void(TPopupComboBoxButton* sender, QChar& key)>;

    explicit TPopupComboBoxButton(QWidget* parent = nullptr);
    ~TPopupComboBoxButton() override;

    void SetOnAuswahlChange(TNotifyEvent handler) { NOnAuswahlChange = std::move(handler); }
    void SetOnAuswahlClick(TNotifyEvent handler) { NOnAuswahlClick = std::move(handler); }
    void SetOnButtonClick(TNotifyEvent handler) { NOnButtonClick = std::move(handler); }
    void SetOnKeyPress(TKeyPressEvent handler) { NOnKeyPress = std::move(handler); }

    QString ButtonHint() const;
    void SetButtonHint(const QString& hint);
    bool ShowButtonHint() const { return FbShowButtonHint; }
    void SetShowButtonHint(bool bShow);
    bool Button_Enabled() const;
    void SetButton_Enabled(bool bEnabled);

    // The edit text (UTF-8).
    std::string Auswahl_Text() const;
    void SetAuswahl_Text(const std::string& s);
    // The selected history entry, -1 for none.
    int Auswahl_ItemIndex() const;
    void SetAuswahl_ItemIndex(int i);

    // Appends `s` unchanged (no test for duplicates or emptiness); the index of the new entry.
    int Auswahl_Add(const std::string& s);
    // Removes every entry equal to `s` (letter case counts), empties the edit text when it is
    // `s`, and makes the button inactive; the number of entries left.
    int Auswahl_Remove(const std::string& s);
    // The first entry equal to `s` regardless of letter case; -1 when none.
    int Auswahl_IndexOf(const std::string& s) const;
    int Auswahl_Count() const;
    std::string Auswahl_Items(int i) const;
    void Auswahl_Clear();
    std::string Auswahl_GetSelectText() const;

    // The delete picture, enabled for Loeschenaktiv and disabled (greyed) for loescheninaktiv.
    void ChangeButtonIcon(TButtonModePBox i);

    QComboBox* ComboBox() const { return NComboBox; }
    QToolButton* Button() const { return NBitBtn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Raise(const char* where, const TNotifyEvent& handler);

    QComboBox* NComboBox;
    QToolButton* NBitBtn;
    QString FsButtonHint;
    bool FbShowButtonHint = true;
    TNotifyEvent NOnAuswahlChange;
    TNotifyEvent NOnAuswahlClick;
    TNotifyEvent NOnButtonClick;
    TKeyPressEvent NOnKeyPress;
};

// The delete picture of the button: a red cross (greyed when the button is disabled).
QIcon DeleteIcon();

} // namespace nimbora
