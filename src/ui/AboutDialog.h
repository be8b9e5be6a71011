// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TVersion, the program information: title line, the program icon, the program's name and
// version, the data source, the rights notice with the licence, and two links: to the licence's
// full text and to the data source's open-data server. TVersionKOSTRA adds the data source's
// picture beside the title; it is the one the program shows.
//
//   TVersionKOSTRA::Dlg("KOSTRA-DWD Version " + LastVersionName(), this);
#include <string>

#include "ui/BaseWindow.h"

class QGridLayout;
class QLabel;

namespace nimbora {

// The full text of the program's licence, and the server the datasets come from.
inline constexpr const char* kLicenceTextUrl = "https://www.gnu.org/licenses/gpl-3.0.html";
inline constexpr const char* kDataSourceUrl = "https://opendata.dwd.de/";

// Opens a web address (http or https) in the default browser. False when nothing could be
// started.
bool WWWAdresse(const std::string& address);

class TVersion : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Shows the dialog modally over `owner` with `sAppName` as its title line.
    static void Dlg(const std::string& sAppName, QWidget* owner = nullptr);

    explicit TVersion(const std::string& sAppName, QWidget* owner = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    // The box around the contents; column 2, rows 0 and 1, is free for a picture.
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
    QLabel* Label3;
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
