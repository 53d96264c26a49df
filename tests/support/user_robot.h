#pragma once
// The user robot: a thread that plays the user in the Windows tests. It finds the dialogs and
// message boxes (window class "#32770") of the processes it watches, records what each new one
// shows (caption, text, icon, buttons), saves a picture of it and presses the button the
// test's plan asks for. Texts are the ANSI bytes the windows hold (GBK on the bench), unconverted.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "common/win/unique_resource.h"

// The icon a box shows beside its text. `Other` is an icon that is none of the system's four
// (a program's own icon in a dialog).
enum class BoxIcon { None, Information, Warning, Error, Question, Other };

// One entry of the plan: the first unused step whose `match` fits a new box decides what the
// robot does with it.
struct RobotStep {
    // Never press: the box is recorded and pictured, then left to the program or the test.
    static constexpr int kNoPress = -1;

    std::string match;  // a part of the caption or of the text; empty fits every box
    int press = 0;      // the control id to press (IDOK, IDCANCEL, IDYES ...); 0: the default button
    DWORD holdMs = 0;   // how long the box stays up before its picture is taken and it is pressed
};

struct RobotOptions {
    std::vector<DWORD> processes;  // the watched processes (the robot's own one among them if wanted)
    bool anyProcess = false;       // watch every process except the desktop's (explorer)
    std::string pictureFolder;     // an existing folder for the pictures; empty: no pictures.
                                   // They are named after the running test: see PictureFileName.
    bool png = true;               // PNG pictures, else 24-bit BMP
    bool pressUnplanned = true;    // false: a box no step fits is recorded and left alone
    DWORD pollMs = 20;             // how often the windows are looked through
};

// What the robot saw of one box, in the order the boxes appeared.
struct SeenBox {
    HWND window = nullptr;
    std::string caption;
    std::string text;  // a message box's text; a dialog's static texts, one a line
    BoxIcon icon = BoxIcon::None;
    std::vector<std::pair<int, std::string>> buttons;  // push buttons: control id and text, in tab order
    DWORD processId = 0;
    DWORD appearedTick = 0;  // GetTickCount when the robot first saw it
    RECT rect = {};          // its place on the screen then
    std::string picture;     // the picture file; empty when none was saved
    int step = -1;           // its step's index in the plan given last; -1: the default
    int pressed = 0;         // the control id pressed; 0: none (yet, or never)
    bool handled = false;    // pressed or left as the plan asked, or gone before that
};

// A picture: rows top to bottom, three bytes a pixel in the order blue, green, red.
struct Picture {
    int width = 0;
    int height = 0;
    std::string bgr;
};

// Every member may be called from any thread; the robot thread records under a lock.
// Options for a robot that answers the boxes of the calling process itself, with pictures in
// `pictureFolder` (a Windows path; empty: no pictures).
RobotOptions OwnProcessBoxes(const std::string& pictureFolder = std::string());

class UserRobot {
public:
    // Starts the robot thread at once.
    explicit UserRobot(RobotOptions options);
    // Stops the thread; boxes still up stay as they are.
    ~UserRobot();
    UserRobot(const UserRobot&) = delete;
    UserRobot& operator=(const UserRobot&) = delete;

    // Adds a process whose boxes the robot handles from now on.
    void WatchProcess(DWORD processId);
    // Replaces the plan for the boxes that appear from now on. Each step serves one box; a box
    // takes the first unused step that fits it. A box no step fits (unless pressUnplanned is
    // off) and a step without a control id get the default: IDOK when the box has that button,
    // else its first button, else (a dialog without buttons) nothing.
    void Plan(std::vector<RobotStep> steps);
    // A copy of every box seen so far.
    std::vector<SeenBox> Seen() const;
    // Waits until at least `count` boxes are handled; false when the time ran out first.
    bool WaitForBoxes(size_t count, DWORD timeoutMs) const;

private:
    // A box the robot thread looks after: its entry in `seen_` and when it is due.
    struct Tracked {
        HWND window;
        size_t index;
        DWORD dueTick;
        DWORD holdMs;
        int press;     // the control id, or RobotStep::kNoPress
        Picture grab;  // the settled picture taken when it was first seen
        bool done;
    };

    static DWORD WINAPI ThreadMain(void* robot);
    void Poll(std::vector<Tracked>& tracked);
    bool Watches(DWORD processId) const;
    void Finish(Tracked& tracked);

    RobotOptions options_;
    mutable CRITICAL_SECTION lock_;
    mutable CONDITION_VARIABLE changed_;
    std::vector<RobotStep> plan_;
    std::vector<bool> used_;
    std::vector<SeenBox> seen_;
    DWORD desktopProcess_ = 0;
    DWORD shellProcess_ = 0;
    std::string stem_;  // the running test's name, the start of every picture's file name
    UniqueHandle stop_;
    UniqueHandle thread_;
};

// The bytes of a PNG file of `picture` (8-bit RGB, stored deflate blocks: no compression,
// readable by every image tool); empty when the picture is empty or its bytes miss its size.
std::string EncodePng(const Picture& picture);
// The bytes of a 24-bit BMP file of `picture`; empty as for EncodePng.
std::string EncodeBmp(const Picture& picture);
// Copies what the screen shows of `window` now (the whole window, frame included); false when
// the window is gone or the copy failed. Windows above it show in the copy.
bool CaptureWindow(HWND window, Picture* picture);
// Copies `window`, a window of another thread, once it is painted: nothing of it waits for a
// paint, its thread answers and two copies agree. A window that covers it is put below it
// first. After a second and a half it is taken as it is; false when it went away first.
bool CapturePaintedWindow(HWND window, Picture* picture);
// The file name of the `number`th picture of a box with `caption`, after `stem` (the test's
// name): "Suite-Test-003-Setup-failed.png". Only ASCII letters and digits remain (40 at most of
// the caption), other runs become one '-'; the caption part is "box" when nothing remains.
std::string PictureFileName(const std::string& stem, int number, const std::string& caption, bool png);
