// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's stored settings in the value store: in the window's key, with the registry's
// types, the store's current key left as it was, and defaults where nothing can be read.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frame/ValueStore.h"
#include "workflow/StoredSettings.h"

namespace nimbora::test {
namespace {

class StoredSettingsTest : public ::testing::Test {
protected:
    StoredSettingsTest() { InitSelfReg("Nimbora", "", &FReg); }

    TTempDir FDir;
    TSelfReg FReg{FDir.File("nimbora.reg")};
};

TEST_F(StoredSettingsTest, ValuesLiveInTheWindowKeyAndSurviveTheFile)
{
    EXPECT_EQ(MainWindowKey(FReg), "\\Software\\Vemo\\Nimbora\\Nimbora\\");
    EXPECT_EQ(MainWindowKey(FReg, 125), "\\Software\\Vemo\\Nimbora\\Nimbora\\125\\");
    const std::string appKey = FReg.Get_Current();

    TStoredSettings settings(MainWindowKey(FReg), &FReg);
    EXPECT_EQ(settings.ReadInteger("curversion", 3), 3) << "the key does not exist yet";
    EXPECT_TRUE(settings.WriteInteger("curversion", 1));
    EXPECT_TRUE(settings.WriteText("curversionname", "2020"));
    EXPECT_TRUE(settings.WriteBool("updater", false));
    EXPECT_EQ(FReg.Get_Current(), appKey) << "the current key is left as it was";
    EXPECT_FALSE(FReg.ValExist("curversion")) << "not in the application key";
    ASSERT_TRUE(FReg.Flush());

    TSelfReg again(FDir.File("nimbora.reg"));
    InitSelfReg("Nimbora", "", &again);
    const TStoredSettings read(MainWindowKey(again), &again);
    EXPECT_EQ(read.ReadInteger("curversion", -1), 1);
    EXPECT_EQ(read.ReadText("curversionname", ""), "2020");
    EXPECT_FALSE(read.ReadBool("updater", true));
    // Another type reads as the default, as in the registry.
    EXPECT_EQ(read.ReadInteger("curversionname", 7), 7);
    EXPECT_EQ(read.ReadText("curversion", "x"), "x");
    // Another screen scale keeps values of its own.
    EXPECT_EQ(TStoredSettings(MainWindowKey(again, 125), &again).ReadInteger("curversion", -1), -1);
}

// A damaged store file is set aside; the program starts on the defaults and keeps its values anew.
TEST(StoredSettingsDamagedFile, DefaultsAndAFreshFile)
{
    TTempDir dir;
    const std::string path = dir.File("nimbora.reg");
    WriteFileBytes(
        path,
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\r\n\"curversion\"=dword:zz\r\n");
    {
        TSelfReg reg(path);
        EXPECT_NE(reg.LoadProblem(), "") << "for the window to tell";
        InitSelfReg("Nimbora", "", &reg);
        TStoredSettings settings(MainWindowKey(reg), &reg);
        EXPECT_EQ(settings.ReadInteger("curversion", 5), 5);
        EXPECT_TRUE(settings.ReadBool("updater", true));
        EXPECT_TRUE(settings.WriteText("curversionname", "2010R"));
        EXPECT_TRUE(DoneSelfReg(&reg));
    }
    TSelfReg reg(path);
    InitSelfReg("Nimbora", "", &reg);
    EXPECT_EQ(TStoredSettings(MainWindowKey(reg), &reg).ReadText("curversionname", ""), "2010R");
}

TEST(StoredSettingsWithoutStore, DefaultsAndNothingKept)
{
    ASSERT_EQ(SelfReg(), nullptr);
    TStoredSettings settings("\\Software\\Vemo\\Nimbora\\Nimbora\\");
    EXPECT_FALSE(settings.WriteInteger("curversion", 1));
    EXPECT_EQ(settings.ReadInteger("curversion", 2), 2);
    EXPECT_TRUE(settings.ReadBool("updater", true));
    EXPECT_EQ(settings.ReadText("curversionname", "keine"), "keine");
}

} // namespace
} // namespace nimbora::test
