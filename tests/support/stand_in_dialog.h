#pragma once
// A window of the test's own thread in the place of a patch dialog: it has the OK and Cancel
// buttons the confirming worker disables, and records the progress the worker posts to it.

#include <windows.h>

#include <vector>

class StandInDialog {
public:
    // `caption` titles the window, as the language caption titles the real dialog.
    explicit StandInDialog(const char* caption);
    ~StandInDialog();
    StandInDialog(const StandInDialog&) = delete;
    StandInDialog& operator=(const StandInDialog&) = delete;

    HWND get() const { return window_; }

    // Pumps this thread's messages until the worker's WM_QUIT arrives; false on time-out.
    bool RunUntilQuit(DWORD timeoutMs);
    // Takes the messages already posted (for steps run on the test's own thread).
    void Drain();

    std::vector<int> progress;

private:
    void Take(const MSG& msg);

    HWND window_ = nullptr;
};

// Takes the driver's pauses instead of sleeping them, for as long as it lives, and records their
// lengths in order; the hook set before comes back when it goes. One at a time.
class RecordedPauses {
public:
    RecordedPauses();
    ~RecordedPauses();
    RecordedPauses(const RecordedPauses&) = delete;
    RecordedPauses& operator=(const RecordedPauses&) = delete;

    // The pauses so far, in milliseconds.
    const std::vector<DWORD>& lengths() const;
};
