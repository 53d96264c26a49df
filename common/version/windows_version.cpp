/*
 * The platform picks a branch, then the major number and, where it matters, the minor one pick the
 * class.
 */
#include "common/version/windows_version.h"

int ClassifyWindowsVersion(unsigned platformId, unsigned major, unsigned minor)
{
    switch (platformId) {
    case kPlatformWin32s:
        return 0;
    case kPlatformWindows9x:
        if (major != 4) return -1;
        if (minor == 0) return 1;
        if (minor == 90) return 2;
        if (minor == 10) return 3;
        return -1;
    case kPlatformNt:
        if (major <= 4) return 4;
        if (major == 5) {
            if (minor == 0) return 5;
            if (minor == 1) return 6;
            if (minor == 2) return 7;
            return -1;
        }
        // The minor number is ignored here: 6.1 and 6.3 both give 8, while 10.0 gives -1.
        if (major == 6) return 8;
        return -1;
    default:
        return -1;
    }
}
