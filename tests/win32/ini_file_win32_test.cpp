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

// Sets the last write time of `path` to `secondsAgo` seconds before now.
bool AgeFile(const std::string& path, int secondsAgo)
{
    UniqueHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= static_cast<ULONGLONG>(secondsAgo) * 10000000ull;
    FILETIME then = {time.LowPart, time.HighPart};
    return SetFileTime(file.get(), nullptr, nullptr, &then) != FALSE;
}

TEST(IniFileOnWindows, ALookupReadsTheFileAgainOnlyWhenItMayHaveChanged)
{
    TempFolder folder;
    const std::string path = folder / "descriptor.ini";

    // Changed between two lookups in the same second with the same size: the new value is seen.
    ASSERT_TRUE(WriteFileBytes(path, "[version]\r\nnew_tvo_version=1\r\n"));
    IniFile ini(path, IsAnsiLeadByte);
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "1");
    ASSERT_TRUE(WriteFileBytes(path, "[version]\r\nnew_tvo_version=2\r\n"));
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "2");

    // A change that the stamp shows (another size, another write time) is seen however old.
    ASSERT_TRUE(WriteFileBytes(path, "[version]\r\nnew_tvo_version=33\r\n"));
    ASSERT_TRUE(AgeFile(path, 3600));
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "33");

    // An old file whose stamp is unchanged is not read again: a lock that would make the read
    // fail goes unnoticed, and the lines read before answer.
    {
        UniqueHandle holder(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.valid());
        EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "33");
        // A write in memory is still discarded by the next lookup, which then must read.
        ini.WriteString("version", "new_tvo_version", "44");
        EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "0");
    }
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "33");

    // A recent file is read on every lookup: held open, the lookup finds nothing.
    ASSERT_TRUE(WriteFileBytes(path, "[version]\r\nnew_tvo_version=55\r\n"));
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "55");
    UniqueHandle holder(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(ini.GetFileString("version", "new_tvo_version", "0"), "0");
}

}  // namespace
