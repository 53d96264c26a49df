// The owners must close exactly once, hand over on move and release, and keep the last error.
#include <gtest/gtest.h>

#include "common/win/gdi_objects.h"
#include "common/win/unique_resource.h"

namespace {

// Probes the raw value without going through an owner. The answer is meaningful only while no new
// handle has been opened since the close, because the system may give the same value out again.
bool HandleIsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(UniqueHandle, ClosesOnScopeExitAndTreatsBothFailureValuesAsEmpty)
{
    HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueHandle owner(raw);
        EXPECT_TRUE(owner.valid());
        EXPECT_TRUE(HandleIsOpen(raw));
    }
    EXPECT_FALSE(HandleIsOpen(raw));

    // CreateFile reports failure with INVALID_HANDLE_VALUE and CreateEvent with null, so an owner
    // has to take both as holding nothing.
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE).valid());
    EXPECT_FALSE(UniqueHandle(nullptr).valid());
    EXPECT_FALSE(UniqueHandle().valid());
    EXPECT_FALSE(UniqueFindHandle(INVALID_HANDLE_VALUE).valid());
}

TEST(UniqueHandle, MoveAndReleaseHandOverWithoutClosing)
{
    UniqueHandle first(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE raw = first.get();
    UniqueHandle second(std::move(first));
    // Reading the moved-from owner is deliberate: it must be empty, or both owners would close the
    // same handle.
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), raw);
    EXPECT_TRUE(HandleIsOpen(raw));

    UniqueHandle third;
    // Move assignment is a separate path from the move construction above, so it gets its own
    // check that the handle stays open.
    third = std::move(second);
    EXPECT_TRUE(HandleIsOpen(raw));

    HANDLE released = third.release();
    EXPECT_FALSE(third.valid());
    EXPECT_TRUE(HandleIsOpen(released));
    // After release no owner is left to close the event, so the test does it.
    CloseHandle(released);
}

TEST(UniqueHandle, ResetClosesTheOldHandleAndKeepsTheLastError)
{
    HANDLE a = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle owner(a);
    // Set only after both events exist, since CreateEventA changes the last error itself. A caller
    // can then still read the error of a failed call after an owner has cleaned up.
    SetLastError(ERROR_DISK_FULL);
    owner.reset(b);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_FALSE(HandleIsOpen(a));
    EXPECT_TRUE(HandleIsOpen(b));
}

TEST(UniqueHandle, CloseAnswersWhetherTheSystemClosedIt)
{
    HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    UniqueHandle owner(raw);
    EXPECT_TRUE(owner.close());
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(HandleIsOpen(raw));
    EXPECT_TRUE(owner.close());  // nothing held: nothing to fail
}

TEST(UniqueProcessInformation, OwnsBothHandlesAndKeepsTheIds)
{
    // This process's own thread and process, duplicated as CreateProcess would hand them out.
    PROCESS_INFORMATION started = {};
    // GetCurrentProcess and GetCurrentThread answer pudo handles that closing does not affect.
    // Duplicating them gives real handles, whose closing can be observed.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &started.hProcess, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &started.hThread, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    started.dwProcessId = GetCurrentProcessId();
    started.dwThreadId = GetCurrentThreadId();
    {
        UniqueProcessInformation owner(started);
        EXPECT_TRUE(owner.valid());
        EXPECT_EQ(owner.processId(), GetCurrentProcessId());
        EXPECT_EQ(owner.threadId(), GetCurrentThreadId());
        EXPECT_TRUE(HandleIsOpen(started.hProcess));
        EXPECT_TRUE(HandleIsOpen(started.hThread));
    }
    // The owner worked on a copy of the structure, so the raw values are still here to probe.
    EXPECT_FALSE(HandleIsOpen(started.hProcess));
    EXPECT_FALSE(HandleIsOpen(started.hThread));
    EXPECT_FALSE(UniqueProcessInformation().valid());
}

TEST(UniqueModule, FreesTheLibraryItLoaded)
{
    // A system library this program does not link, so the owner's reference is the only one.
    HMODULE raw = LoadLibraryA("mpr.dll");
    ASSERT_NE(raw, nullptr);
    {
        UniqueModule owner(raw);
        // GetModuleHandleA adds no reference, so this check does not itself keep the library
        // loaded.
        EXPECT_EQ(GetModuleHandleA("mpr.dll"), raw);
    }
    EXPECT_EQ(GetModuleHandleA("mpr.dll"), nullptr);
}

TEST(UniqueHKey, PutOpensIntoTheOwnerAndCloses)
{
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
    HKEY raw = key.get();
    DWORD subkeys = 0;
    // The query serves as the probe for the key: it succeeds while the key is open and must fail
    // with the same raw value after reset.
    EXPECT_EQ(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    key.reset();
    EXPECT_NE(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
}

TEST(SelectGuard, PutsThePreviousObjectBackSoTheOwnerCanDeleteIt)
{
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc.valid());
    // A new memory DC already has a default bitmap selected; this is the object the guard has to
    // put back.
    HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BITMAP);
    UniqueGdiObject bitmap(CreateCompatibleBitmap(dc.get(), 8, 8));
    {
        SelectGuard guard(dc.get(), bitmap.get());
        EXPECT_TRUE(guard.selected());
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), original);
    // DeleteObject fails for a bitmap that is still selected into a DC, so success confirms the
    // guard let go of it. Releasing it first keeps the owner from deleting it a second time.
    EXPECT_TRUE(DeleteObject(bitmap.release()));
}

}  // namespace
