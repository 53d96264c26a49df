#pragma once
// The resources of Unfurl.exe: shared by launcher.rc, the payload script add_unfurl() writes
// (through the resource compiler's preprocessor) and the code, so plain macros only.

// The application icon and the progress dialog.
#define IDR_UNFURL_ICON 128
#define IDD_UNFURL 102

// Controls of the dialog.
#define IDC_UNFURL_PROGRESS 1000
#define IDC_UNFURL_CAPTION 1001

// The payload, resources of the type "RC_BINARYTYPE", bound in by the pack build.
#define IDR_PAYLOAD_ARCHIVE 129
#define IDR_PAYLOAD_TIDY 131
#define IDR_PAYLOAD_TEXTS 137
#define IDR_PAYLOAD_EXTRACTOR 148
