/*
 * Builds log entry texts purely from the arguments, reading no clock and touching no file, so
 * equal arguments give equal text.
 */
#include "common/version/log_rules.h"

#include "common/text/format.h"

std::string RunHeaderText(int year, int month, int day, int hour, int minute, int second)
{
    return FormatText("\r\n\r\n========== %d/%d/%d   %2d:%2d:%2d ==========\r\n", year, month, day, hour, minute,
                      second);
}

std::string FromVersionText(const std::string& installedVersion, const std::string& newVersion)
{
    return "From version " + installedVersion + " --> version " + newVersion;
}
