#pragma once
// The message boxes of Patch. Every user-facing message has a code that decides its icon; the
// caption is always the language caption (text sz301). The boxes have no owner window and are
// brought to the foreground, so a worker thread can show one while the dialog keeps running.

#include <string>

// Shows `text` in a box with an OK button: codes 307 and 401 with the information icon,
// 101 to 200 with the warning icon, 201 to 300 with the error icon; any other code shows
// nothing. Returns when the user has closed the box.
void ShowMessage(const std::string& text, int code);

// Shows the system's text for the calling thread's last error in a box captioned "Error" with
// the information icon.
void ShowSystemError();
