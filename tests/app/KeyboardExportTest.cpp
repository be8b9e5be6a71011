// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user drives it: started on a real X server (Xvfb) with a data folder that holds
// the 2010R edition downloaded from nginx and one location (a tile), it exports a PDF and an XML file by
// keystrokes alone (Ctrl+P or Ctrl+S, the file name typed into the save dialog, Enter) and ends
// with Ctrl+Q.
#include <pugixml.hpp>

#include "PdfDepthCheck.h"
#include "WorkflowFixture.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

class KeyboardExport : public WorkflowTest {
protected:
    // The data folder as a previous run left it: the edition downloaded, Münsterbusch stored.
    void PrepareDataFolder()
    {
        TKLocationData kld;
        kld.Init();
        kld.sLocation = "Kachel 49/11";
        kld.SetTiles(11, 49);
        auto program = StartAndDownload(kld);
        ASSERT_EQ(program->handlers.FormDestroy(), THandlerResult::Done);
    }

    // Runs the program under the driver with the given steps; a stand-in for xdg-open records
    // what the program opens instead of starting a viewer.
    TProcessResult Drive(const std::vector<std::string>& steps)
    {
        fs::create_directories(FWork.Path() / "bin");
        const std::string opener = FWork.File("bin/xdg-open");
        WriteFileBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + FWork.File("opened.txt") + "\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        std::vector<std::string> argv = {NIMBORA_GUI_DRIVER};
        argv.insert(argv.end(), steps.begin(), steps.end());
        argv.insert(argv.end(), {"--", NIMBORA_PROGRAM, "--data-dir", FData.string()});
        const char* path = std::getenv("PATH");
        TChildProcess driver(argv,
                             {"PATH=" + FWork.File("bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                              "XDG_CONFIG_HOME=" + FWork.File("config"), "LANG=de_DE.UTF-8", "NIMBORA_GUI_TIMEOUT=60",
                              // Under the sanitizers: what Qt's xcb plugin libraries keep until exit.
                              "LSAN_OPTIONS=suppressions=" NIMBORA_TEST_SOURCE_DIR "/../lsan-qt.supp"});
        return driver.Wait();
    }
};

TEST_F(KeyboardExport, PdfAndXmlByKeystrokesAlone)
{
    PrepareDataFolder();
    const std::string pdf = FWork.File("ort.pdf");
    const std::string xml = FWork.File("ort.xml");
    // The save dialog's title is "Speichern unter" in German, "Save As" otherwise; message boxes
    // carry the program's name.
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "2", //
                                      "--key",         "ctrl+p",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        pdf,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+s",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        xml,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, "49011"), "");
    EXPECT_EQ(Trim(ReadFileBytes(FWork.File("opened.txt"))), pdf) << "the PDF was shown";

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.c_str()));
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "11");
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldzeile"), "49");
}

} // namespace
} // namespace nimbora::test
