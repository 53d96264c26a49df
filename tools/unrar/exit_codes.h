#pragma once
// UnRAR.exe's exit codes, the one table of them. They follow the usual console extractor's
// numbering, so a caller that knows RARLAB's codes reads ours the same way; 12 is ours.

enum class ExitCode : int {
    kSuccess = 0,        // every entry extracted
    kFatal = 2,          // a broken archive: truncated, a bad header, a header CRC, an unsupported
                         // method or flags; nothing was written
    kCrcError = 3,       // an entry's data does not match its CRC; the entry was not written
    kWriteError = 5,     // a write failed (a full disk among them); the entry was not written
    kOpenError = 6,      // the archive cannot be opened
    kUsage = 7,          // a wrong command line
    kMemory = 8,         // not enough memory
    kCreateError = 9,    // a file or folder cannot be created or put in place
    kNoFiles = 10,       // the archive holds no entry
    kUnsafeEntry = 12,   // an entry name the rules refuse, or a path through a junction or
                         // symbolic link below the destination; nothing was written
};
