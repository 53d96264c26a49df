// IniFile on the real file system of the Windows machine, with the ANSI code page's own
// lead-byte test (code page 936 on the bench).
#include <gtest/gtest.h>

#include <windows.h>

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "tests/support/temp_folder.h"

namespace {

int FilesIn(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
    int count = 0;
    if (!search) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileA(search.get(), &found));
    return count;
}

TEST(IniFileOnWindows, TheAnsiCodePageKeepsSecondBytesFromBeingDelimiters)
{
    ASSERT_EQ(GetACP(), 936u) << "the bench runs Wine in the zh_CN.UTF-8 locale";
    TempFolder folder;
    // "\x95\x5B" and "\x8D\x5D" are GBK characters whose second bytes are '[' and ']';
    // "\x81\x3D" ends in '=' and "\xB0\x3B" in ';'.
    const std::string text =
        "[\x95\x5B\x8D\x5D]\r\n"
        "k\x81\x3D=v\xB0\x3B\r\n";
    ASSERT_TRUE(WriteFileBytes(folder / "gbk.ini", text));
    IniFile ini(folder / "gbk.ini", IsAnsiLeadByte);
    EXPECT_EQ(ini.GetFileString("\x95\x5B\x8D\x5D", "k\x81\x3D", "0"), "v\xB0\x3B");

    // The update passes over lines with a real ';' only, not over a second byte of 0x3B.
    ini.WriteString("\x95\x5B\x8D\x5D", "k\x81\x3D", "new");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFileBytes(folder / "gbk.ini"), "[\x95\x5B\x8D\x5D]\r\nk\x81\x3D=new\r\n");
}

TEST(IniFileOnWindows, SaveReplacesTheFileAndLeavesNoTemporaryBehind)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / "unpatch.ini", "[newfile]\r\nfile_count=1\r\nfile1=a\r\n"));
    IniFile record(folder / "unpatch.ini", IsAnsiLeadByte);
    ASSERT_TRUE(record.Load());
    record.WriteString("newfile", "file2", "b");
    ASSERT_TRUE(record.WriteInt("newfile", "file_count", 2));
    EXPECT_EQ(ReadFileBytes(folder / "unpatch.ini"), "[newfile]\r\nfile_count=2\r\nfile1=a\r\nfile2=b\r\n");
    EXPECT_EQ(FilesIn(folder.path()), 1);
}

TEST(IniFileOnWindows, AReadOnlyOrLockedRecordIsKeptWholeAndSaveAnswersFalse)
{
    TempFolder folder;
    const std::string path = folder / "unpatch.ini";
    const std::string old = "[newfile]\r\nfile_count=1\r\nfile1=a\r\n";
    ASSERT_TRUE(WriteFileBytes(path, old));

    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    IniFile record(path, IsAnsiLeadByte);
    ASSERT_TRUE(record.Load());
    EXPECT_FALSE(record.WriteInt("newfile", "file_count", 2));
    EXPECT_FALSE(record.opened());
    EXPECT_EQ(record.lines().size(), 3u);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FilesIn(folder.path()), 1);

    {
        // Held open without sharing by another program.
        UniqueHandle holder(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.valid());
        EXPECT_FALSE(record.WriteInt("newfile", "file_count", 3));
        EXPECT_FALSE(record.Load());
    }
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FilesIn(folder.path()), 1);
}

TEST(IniFileOnWindows, SaveIntoAMissingFolderAnswersFalse)
{
    TempFolder folder;
    IniFile ini(folder / "missing\\patch.ini", IsAnsiLeadByte);
    EXPECT_FALSE(ini.WriteInt("a", "b", 1));
    EXPECT_FALSE(ini.opened());
}

}  // namespace
