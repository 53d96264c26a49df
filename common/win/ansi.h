#pragma once
// The ANSI code page's rules as the portable core needs them: on the target systems this is
// GBK (code page 936), where the second byte of a character may have the value of '[' or '='.

#include <windows.h>

// Whether `byte` begins a double-byte character in the system's ANSI code page.
inline bool IsAnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}
