#pragma once

// A suite version string such as 6.1.0305.131ZH taken apart. Patch and Unfurl
// both parse the installed version with it; Patch chooses its language from it.

#include <string>

// The parts of one version string. A record that was never filled holds 0 in every
// number and flag and empty texts; ParseProductVersion first resets the numbers to
// -1 and the texts to "", so a field that stays -1 or "" had no part in the string.
struct ProductVersion {
    int major = 0;            // first number
    int minor = 0;            // second number
    long build = 0;           // third number, written with leading zeros (0305)
    std::string release;      // fourth part as text (131ZH)
    std::string region;       // the two capitals of a four-character suffix (CN01)
    int regionNumber = 0;     // the number of that suffix's last two characters
    int servicePack = 0;      // the number after a suffix beginning with SP
    int suffixNumber = 0;     // a short numeric suffix
    std::string letterCode;   // a two-character suffix beginning with A, B, L or T
    bool irregular = false;   // the string does not have the expected shape
};

// Fills `out` from `text` and answers true when `text` has at least three dots.
// With fewer dots answers false and leaves `out` untouched. Numbers are read like
// atoi (0 when a part has no digits, saturated at the ends of the range). The
// numbers start at the first part that is one character long (irregular when that
// is not the first part); a field whose part lies beyond the end keeps its reset
// value (-1 or ""). Parts after the fourth are suffixes; a later suffix of a kind
// overwrites an earlier one, and one of six characters or more marks irregular.
bool ParseProductVersion(const std::string& text, ProductVersion& out);
