// The payload writer on real files: a resource larger than two chunks arrives whole, a missing
// resource and a full disk answer false and leave no partial file behind.
#include <gtest/gtest.h>

#include <windows.h>

#include "launcher/payload_resources.h"
#include "launcher/resource_ids.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(WriteResourceFile, WritesAResourceLargerThanAChunkWhole)
{
    TempFolder folder;
    const std::string expected = ReadFileBytes(WindowsPathOfHostFile(BIG_PAYLOAD));
    ASSERT_GT(expected.size(), 2 * static_cast<size_t>(kPayloadChunk));
    // A file of that name is replaced.
    ASSERT_TRUE(WriteFileBytes(folder / "patch.rar", std::string(20 * 1024 * 1024, 'o')));
    DWORD error = 0;
    EXPECT_TRUE(WriteResourceFile(nullptr, IDR_PAYLOAD_ARCHIVE, folder / "patch.rar", error));
    EXPECT_TRUE(ReadFileBytes(folder / "patch.rar") == expected);
}

TEST(WriteResourceFile, AnswersFalseWithoutLeavingAFileBehind)
{
    TempFolder folder;
    struct Case {
        const char* name;
        int id;
        std::string path;
        DWORD error;
    } cases[] = {
        {"missing resource", IDR_PAYLOAD_EXTRACTOR + 1, folder / "UnRAR.exe", ERROR_RESOURCE_DATA_NOT_FOUND},
        {"missing folder", IDR_PAYLOAD_TEXTS, folder / "none\\DialogText.ini", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_FALSE(WriteResourceFile(nullptr, c.id, c.path, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
    }
    // A file held open without sharing, as a running program holds it, cannot be replaced.
    const std::string locked = folder / "Tidy.dll";
    ASSERT_TRUE(WriteFileBytes(locked, "old"));
    HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    DWORD error = 0;
    EXPECT_FALSE(WriteResourceFile(nullptr, IDR_PAYLOAD_TEXTS, locked, error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(locked), "old");
}

TEST(WriteResourceFile, AFullDiskAnswersFalseAndRemovesThePartialFile)
{
    if (GetDriveTypeA("D:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "the bench has no small drive";
    const std::string target = "D:\\patch.rar";
    DWORD error = 0;
    EXPECT_FALSE(WriteResourceFile(nullptr, IDR_PAYLOAD_ARCHIVE, target, error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
    // The drive is whole again for what follows: a small resource goes in.
    EXPECT_TRUE(WriteResourceFile(nullptr, IDR_PAYLOAD_TEXTS, "D:\\DialogText.ini", error));
    DeleteFileA("D:\\DialogText.ini");
}

}  // namespace
