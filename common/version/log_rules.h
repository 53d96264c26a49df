#pragma once
// The entry texts of patchlog.txt that both programs write the same way.

#include <string>

// The header that opens every run: "\r\n\r\n========== 2012/4/16    9: 5: 3 ==========\r\n" —
// the date without padding, three blanks, hour, minute and second each right-aligned in two
// characters with a blank. With the writer's own CR LF it gives two empty lines, the header
// line and one empty line.
std::string RunHeaderText(int year, int month, int day, int hour, int minute, int second);

// The entry that follows every run header: "From version <installed> --> version <new>".
std::string FromVersionText(const std::string& installedVersion, const std::string& newVersion);
