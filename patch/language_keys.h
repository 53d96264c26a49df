#pragma once
// The language texts Patch reads from a pack's language file (key sz<code>), in the order it reads
// them: the message texts by code (101 disk space, 102 suite running, 103 suite newer, 106 no
// installation rights, 201 Windows Sockets, 202 no suite, 203 version mismatch, 205 resources
// incomplete, 208 package entry missing, 209 copy failed, 216 no Java runtime, 401 success), then
// the dialogs' labels (301 caption of every box and of the confirmation dialog, 302 OK, 303
// Cancel, 304 confirmation text, 314 status line, 402 title of the unattended dialog). The build's
// pack check asks for the same list: a key missing there makes an empty box or button.

inline constexpr int kLanguageTextCodes[] = {101, 102, 103, 106, 201, 202, 203, 205, 208, 209, 216,
                                             301, 302, 303, 304, 314, 401, 402};
