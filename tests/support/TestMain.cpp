// SPDX-License-Identifier: GPL-3.0-or-later
// main of the test executables without windows. The C library takes the locale the environment
// names, as Qt makes it do in the programs, so that a run under LC_ALL=de_DE.UTF-8 finds whatever
// would format or read a number through it. The user's number format (UserFormat) is left at
// its German default: tests that need another set it themselves.
#include <clocale>
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    nimbora::test::UseBuildTreeUserFolders();
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
