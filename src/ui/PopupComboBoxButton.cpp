// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupComboBoxButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "DialogActions.h"
#include "ErrorDisplay.h"

namespace nimbora {

QIcon DeleteIcon()
{
    return ActionPicture(TActionPicture::Cancel);
}

TPopupComboBoxButton::TPopupComboBoxButton(QWidget* parent)
    : QFrame(parent)
    , NComboBox(new QComboBox(this))
    , NBitBtn(new QToolButton(this))
{
    setFrameShape(QFrame::NoFrame);
    NComboBox->setObjectName(QStringLiteral("NComboBox"));
    NComboBox->setEditable(true);
    // The history grows only as its owner says: Enter adds nothing, and no inline completion
    // turns a typed prefix into a longer entry behind the user's back.
    NComboBox->setInsertPolicy(QComboBox::NoInsert);
    NComboBox->setCompleter(nullptr);
    NComboBox->setMaxVisibleItems(10);
    NComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    NBitBtn->setObjectName(QStringLiteral("NBitBtn"));
    NBitBtn->setIcon(DeleteIcon());
    NBitBtn->setEnabled(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(NComboBox, 1);
    layout->addWidget(NBitBtn);
    const int height = NComboBox->sizeHint().height();
    NBitBtn->setFixedSize(height, height);
    setFixedHeight(height);

    // The combo box is the focus widget and hands the keys to its line edit itself.
    NComboBox->installEventFilter(this);
    connect(NComboBox->lineEdit(), &QLineEdit::textEdited, this,
            [this] { Raise("TPopupComboBoxButton.NComboBoxChange", NOnAuswahlChange); });
    connect(NComboBox, qOverload<int>(&QComboBox::activated), this, [this] {
        Raise("TPopupComboBoxButton.NComboBoxChange", NOnAuswahlChange);
        Raise("TPopupComboBoxButton.NComboBoxClick", NOnAuswahlClick);
    });
    connect(NBitBtn, &QToolButton::clicked, this,
            [this] { Raise("TPopupComboBoxButton.NBitBtnClick", NOnButtonClick); });
}

// The base destructor still hides the children, and a combo box losing the focus then reports an
// activation: its connections to this half-destroyed object must end first.
TPopupComboBoxButton::~TPopupComboBoxButton()
{
    NComboBox->removeEventFilter(this);
    NComboBox->disconnect(this);
    NComboBox->lineEdit()->disconnect(this);
    NBitBtn->disconnect(this);
}

void TPopupComboBoxButton::Raise(const char* where, const TNotifyEvent& handler)
{
    if (handler)
        GuardedCall(where, [&] { handler(this); });
}

bool TPopupComboBoxButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != NComboBox || event->type() != QEvent::KeyPress || !NOnKeyPress)
        return QFrame::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QLatin1Char('\r');
    else if (keyEvent->text().size() == 1 && keyEvent->text().at(0).isPrint())
        key = keyEvent->text().at(0);
    else
        return QFrame::eventFilter(watched, event);
    GuardedCall("TPopupComboBoxButton.NComboBoxKeyPress", [&] { NOnKeyPress(this, key); });
    return key.isNull();
}

QString TPopupComboBoxButton::ButtonHint() const
{
    return FsButtonHint;
}

void TPopupComboBoxButton::SetButtonHint(const QString& hint)
{
    FsButtonHint = hint;
    NBitBtn->setToolTip(FbShowButtonHint ? hint : QString());
}

void TPopupComboBoxButton::SetShowButtonHint(bool bShow)
{
    FbShowButtonHint = bShow;
    NBitBtn->setToolTip(bShow ? FsButtonHint : QString());
}

bool TPopupComboBoxButton::Button_Enabled() const
{
    return NBitBtn->isEnabled();
}

void TPopupComboBoxButton::SetButton_Enabled(bool bEnabled)
{
    NBitBtn->setEnabled(bEnabled);
}

std::string TPopupComboBoxButton::Auswahl_Text() const
{
    return NComboBox->currentText().toStdString();
}

void TPopupComboBoxButton::SetAuswahl_Text(const std::string& s)
{
    NComboBox->setEditText(QString::fromStdString(s));
}

int TPopupComboBoxButton::Auswahl_ItemIndex() const
{
    return NComboBox->currentIndex();
}

void TPopupComboBoxButton::SetAuswahl_ItemIndex(int i)
{
    NComboBox->setCurrentIndex(i);
}

int TPopupComboBoxButton::Auswahl_Add(const std::string& s)
{
    // Adding must not change the edit text (QComboBox selects the first entry of an empty list).
    const QString text = NComboBox->currentText();
    const int index = NComboBox->currentIndex();
    NComboBox->addItem(QString::fromStdString(s));
    if (NComboBox->currentIndex() != index || NComboBox->currentText() != text) {
        NComboBox->setCurrentIndex(index);
        NComboBox->setEditText(text);
    }
    return NComboBox->count() - 1;
}

int TPopupComboBoxButton::Auswahl_Remove(const std::string& s)
{
    const QString text = QString::fromStdString(s);
    const QString edit = NComboBox->currentText();
    for (int i = NComboBox->count() - 1; i >= 0; --i) {
        if (NComboBox->itemText(i) == text)
            NComboBox->removeItem(i);
    }
    // Removing the selected entry makes QComboBox show another one; the field keeps what it
    // had unless that was the removed text.
    NComboBox->setCurrentIndex(-1);
    NComboBox->setEditText(edit == text ? QString() : edit);
    ChangeButtonIcon(loescheninaktiv);
    return NComboBox->count();
}

int TPopupComboBoxButton::Auswahl_IndexOf(const std::string& s) const
{
    return NComboBox->findText(QString::fromStdString(s), Qt::MatchFixedString);
}

int TPopupComboBoxButton::Auswahl_Count() const
{
    return NComboBox->count();
}

std::string TPopupComboBoxButton::Auswahl_Items(int i) const
{
    return NComboBox->itemText(i).toStdString();
}

void TPopupComboBoxButton::Auswahl_Clear()
{
    const QString edit = NComboBox->currentText();
    NComboBox->clear();
    NComboBox->setEditText(edit);
}

std::string TPopupComboBoxButton::Auswahl_GetSelectText() const
{
    const int i = NComboBox->currentIndex();
    return i >= 0 ? NComboBox->itemText(i).toStdString() : std::string();
}

void TPopupComboBoxButton::ChangeButtonIcon(TButtonModePBox i)
{
    NBitBtn->setIcon(DeleteIcon());
    NBitBtn->setEnabled(i == Loeschenaktiv);
}

} // namespace nimbora
