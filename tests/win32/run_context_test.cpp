// The run context computed before start-up from the suite's registration and the pack's
// descriptor, on a real installation of the suite.
#include <gtest/gtest.h>

#include <windows.h>

#include "patch/run_context.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ComputeRunContext, TakesTheSuiteValuesAndTheDescriptorsJavaVersion)
{
    TempFolder pack;
    ASSERT_TRUE(WriteFileBytes(pack / "patch.ini",
                               "[version]\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n"));
    {
        SuiteFixture suite;
        const RunContext context = ComputeRunContext(pack.path());
        EXPECT_EQ(context.programFolder, pack.path());
        EXPECT_EQ(context.installDir, suite.installDir());
        EXPECT_EQ(context.installedVersion, "6.1.0305.131ZH");
        EXPECT_TRUE(context.hasPrivateJre);
        EXPECT_EQ(context.javaVersion, "1.5.0_04");
        EXPECT_EQ(context.javaHome, suite.installDir() + "\\Jre");
    }
    {
        SuiteOptions noJre;
        noJre.privateJre = false;
        SuiteFixture suite(noJre);
        const RunContext context = ComputeRunContext(pack.path());
        EXPECT_FALSE(context.hasPrivateJre);
        EXPECT_EQ(context.javaHome, "0");
    }
    RemoveSuite();
    const RunContext context = ComputeRunContext(pack.path() + "\\no such folder");
    EXPECT_EQ(context.installDir, "");
    EXPECT_EQ(context.installedVersion, "");
    // Without a registration the private-runtime test looks at "\Jre\bin\javaw.exe" of the root of
    // the current drive; no such file exists on the bench.
    EXPECT_FALSE(context.hasPrivateJre);
    EXPECT_EQ(context.javaVersion, "0");
    EXPECT_EQ(context.javaHome, "0");
}

}  // namespace
