// A second Patch hands the foreground to the first one's window: restored when minimised, with
// the message box the first one shows on top.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/win/single_instance.h"

namespace {

// "升级测试" in GBK: the caption is a language text and is matched byte for byte.
constexpr char kCaption[] = "\xc9\xfd\xbc\xb6\xb2\xe2\xca\xd4 first";

class TestWindow {
public:
    TestWindow(const char* title, HWND owner, DWORD style)
    {
        window_ = CreateWindowExA(0, "STATIC", title, style, 10, 10, 200, 100, owner, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    }
    ~TestWindow()
    {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

void PumpMessages()
{
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

TEST(BringFirstInstanceForward, RestoresAMinimisedWindow)
{
    TestWindow first(kCaption, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(first.get(), nullptr);
    ShowWindow(first.get(), SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(first.get()));

    EXPECT_TRUE(BringFirstInstanceForward(kCaption));
    PumpMessages();
    EXPECT_FALSE(IsIconic(first.get()));
    EXPECT_EQ(GetForegroundWindow(), first.get());
}

TEST(BringFirstInstanceForward, PutsTheLastActivePopupOnTop)
{
    TestWindow first(kCaption, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    TestWindow popup("box", first.get(), WS_POPUP | WS_CAPTION | WS_VISIBLE);
    ASSERT_NE(popup.get(), nullptr);
    // As while a modal box is up: the owner is disabled and the box was the active window.
    SetActiveWindow(popup.get());
    EnableWindow(first.get(), FALSE);
    PumpMessages();
    ASSERT_EQ(GetLastActivePopup(first.get()), popup.get());

    EXPECT_TRUE(BringFirstInstanceForward(kCaption));
    PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), popup.get());
}

TEST(BringFirstInstanceForward, FindsNothingForAnotherOrAnEmptyCaption)
{
    TestWindow untitled("", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_FALSE(BringFirstInstanceForward("\xc9\xfd\xbc\xb6 no such window"));
    EXPECT_FALSE(BringFirstInstanceForward(""));
}

}  // namespace
