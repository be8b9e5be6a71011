// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TVersion, the program information: title line, version and rights notice, the program icon,
// the maker's address picture (zooming in when the dialog opens), a rights notice and two
// links, to the maker's web site and e-mail address. TVersionKOSTRA adds the data source's
// picture beside the title; it is the one the program shows.
//
//   TVersionKOSTRA::Dlg("KOSTRA-DWD Version " + LastVersionName(), this);
#include <string>

#include "ui/BaseWindow.h"

class QGridLayout;
class QLabel;
class QTextEdit;

namespace nimbora {

// Opens a web address in the default browser; an address without "http://" or "https://"
// gets "http://" in front. False when nothing could be started.
bool WWWAdresse(const std::string& address);
// Opens a new mail to `address` with subject and body in the default mail program.
bool EMailAdresse(const std::string& address, const std::string& subject, const std::string& body);

// The maker's address picture: name and address on white.
QPixmap AddressPicture();

class TVersion : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Shows the dialog modally over `owner` with `sAppName` as its title line.
    static void Dlg(const std::string& sAppName, QWidget* owner = nullptr);

    explicit TVersion(const std::string& sAppName, QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    // The box around the contents; column 2, rows 0 to 2, is free for a picture.
    QGridLayout* BevelLayout() const { return FBevelLayout; }
    // The designed size, or what the contents need when that is more.
    void FitSize();

private:
    void FormShow();
    void Link1Click();
    void Link2Click();

    std::string FsAppName;
    QGridLayout* FBevelLayout;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image2;
    QTextEdit* Label3;
    QLabel* Link1;
    QLabel* Link2;
};

class TVersionKOSTRA : public TVersion {
    Q_OBJECT

public:
    static void Dlg(const std::string& sAppName, QWidget* owner = nullptr);

    explicit TVersionKOSTRA(const std::string& sAppName, QWidget* owner = nullptr);
};

// The data source's picture of the information dialog: our own drawing of a rain cloud over
// "DWD", no copy of the weather service's logo.
QPixmap DataSourcePicture(const QSize& size);

} // namespace nimbora
