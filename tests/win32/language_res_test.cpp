// Loading the language texts from the pack folder.
#include <gtest/gtest.h>

#include "patch/language_res.h"
#include "patch/run_context.h"
#include "tests/support/temp_folder.h"

namespace {

// The language files lie in the pack folder beside patch.ini; the log in the suite's folder.
class LanguageResTest : public ::testing::Test {
protected:
    // Pack and suite get separate temporary folders, so a file looked up or logged in the wrong
    // one makes a test fail.
    void SetUp() override
    {
        context_.programFolder = pack_.path();
        context_.installDir = suite_.path();
    }
    // The code goes into the name unchanged: "FRE" gives patchlang.FRE.ini.
    std::string LanguageFile(const std::string& code) const { return pack_ / ("patchlang." + code + ".ini"); }

    TempFolder pack_;
    TempFolder suite_;
    RunContext context_;
};

TEST_F(LanguageResTest, ReadsTheTextsOfItsSection)
{
    ASSERT_TRUE(WriteFileBytes(LanguageFile("zh_CN"),
                               "[zh_CN]\r\n"
                               "sz301 = \xf6\xab\xcd\xa9Office \xb8\xf6\xc8\xcb\xb0\xe6\r\n"
                               "sz205=first\r\nsz205=second\r\n"
                               "sz999=not read\r\n"
                               "[FRE]\r\nsz401=autre\r\n"));
    // The version comes from patch.ini, not from the language file, so both must exist before
    // Load.
    ASSERT_TRUE(WriteFileBytes(pack_ / "patch.ini", "[version]\r\nprogram_version=1.31\r\n"));
    LanguageRes texts("zh_CN");
    ASSERT_TRUE(texts.Load(context_));
    EXPECT_EQ(texts.caption(), "\xf6\xab\xcd\xa9Office \xb8\xf6\xc8\xcb\xb0\xe6");
    EXPECT_EQ(texts.Text(301), texts.caption());
    // With a duplicate key the first line wins.
    EXPECT_EQ(texts.Text(205), "first");
    EXPECT_EQ(texts.Text(401), "");  // a key of another section
    // Unlike 401, sz999 does stand in the loaded section: a code outside the expected set stays
    // empty even when the file has it.
    EXPECT_EQ(texts.Text(999), "");
    EXPECT_EQ(texts.jarFileName(), "Tavo_Office.jar");
    EXPECT_EQ(texts.programVersion(), "1.31");
}

TEST_F(LanguageResTest, AFileWithoutItsSectionLoadsEmptyTexts)
{
    ASSERT_TRUE(WriteFileBytes(LanguageFile("FRE"), "[zh_CN]\r\nsz301=x\r\n"));
    LanguageRes texts("FRE");
    // Load fails for a missing file, not for a missing section, so true does not promise any text.
    EXPECT_TRUE(texts.Load(context_));
    EXPECT_EQ(texts.caption(), "");
    EXPECT_EQ(texts.programVersion(), "0");  // no patch.ini in the pack folder
}

TEST_F(LanguageResTest, AMissingFileIsLogged)
{
    LanguageRes texts("ja");
    EXPECT_FALSE(texts.Load(context_));
    // The whole log is compared, so one extra logged line would fail here.
    EXPECT_EQ(ReadFileBytes(suite_ / "patchlog.txt"),
              "Language resource file: " + LanguageFile("ja") + " does not find!\r\n");
}

}  // namespace
