#pragma once
// The rules an entry name of a payload archive must keep before the extractor writes it below
// its destination. Names are GBK bytes (code page 936, the target machines' ANSI code page) with
// '\' or '/' between components. The checks walk whole GBK characters: the second byte of a
// double-byte character may be 0x5C, which is then part of the character and no separator.

#include <string>
#include <string_view>

#include "common/text/mbcs.h"

namespace rar {

enum class NameProblem {
    kNone,
    kEmpty,              // no bytes at all
    kAbsolute,           // starts with '\' or '/'
    kDriveLetter,        // starts with a letter and ':' ("C:", "C:x")
    kEmptyComponent,     // two separators in a row, or one at the end
    kParentComponent,    // a ".." component
    kDotOrBlankEnd,      // a component ending in '.' or ' ' ("." itself, "a.", "b "): Windows drops
                         // them, so two names would meet and "... " could become ".."
    kDeviceName,         // CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or without an
                         // extension, in any case
    kInvalidCharacter,   // < > : " | ? * or a control character
    kBadGbk,             // a lead byte without a valid second byte
};

// What is wrong with the entry name `name`; kNone when the extractor may write it below its
// destination. The first problem found is answered.
NameProblem CheckEntryName(std::string_view name);

// A short English text for `problem` ("a \"..\" component"), for messages.
const char* DescribeNameProblem(NameProblem problem);

// `name` with every '/' separator (outside double-byte characters) turned into '\'.
std::string WithBackslashes(std::string_view name);

} // namespace rar
