#pragma once
// One running copy of a program: a named mutex that the first copy holds, and the hand-over of the
// foreground to that copy when a second one starts.

#include <string>

#include "common/win/unique_resource.h"

// Creates (or opens) the mutex `name` without taking it. `firstInstance` is false when the mutex
// existed already: another copy of the program runs. The owner keeps the mutex alive; closing it
// lets the next copy start.
UniqueHandle CreateInstanceMutex(const char* name, bool& firstInstance);

// Brings the first copy's window (the top-level window titled `caption`) to the front: restored
// when minimised, and its last active pop-up window (a message box it shows) above it. Answers
// false when there is no such window or the caption is empty.
bool BringFirstInstanceForward(const std::string& caption);
