#pragma once
// The message boxes of Patch. Every box goes through ShowBox: it has no owner window, so a worker
// thread can show one while the dialog keeps running, and it returns when the user has closed it.
// Every user-facing message has a code that decides its icon; its caption is the language
// caption (text sz301).

#include <string>

struct RunContext;

// Shows `text` under `caption` with an OK button; `style` adds the icon (MB_ICON...) and, where
// the box must come to the front, MB_SETFOREGROUND.
void ShowBox(const std::string& text, const std::string& caption, unsigned style);

// Shows `text` with the run's language caption, brought to the foreground: codes 307 and 401
// with the information icon, 101 to 200 with the warning icon, 201 to 300 with the error icon;
// any other code shows nothing.
void ShowMessage(const RunContext& context, const std::string& text, int code);

// Shows message `code` with its text from the run's language file (key sz<code>).
void ShowMessage(const RunContext& context, int code);

// Shows the system's text for the calling thread's last error in a box captioned "Error" with
// the information icon.
void ShowSystemError();
