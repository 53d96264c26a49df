#pragma once
// The resources of Patch.exe: shared by patch.rc (through the resource compiler's preprocessor)
// and the code, so plain macros only.

// The application icon, the confirmation dialog's banner picture, and the two dialogs.
#define IDR_PATCH_ICON 128
#define IDB_PATCH_BANNER 155
#define IDD_CONFIRM 102
#define IDD_PROGRESS 158

// Controls of the dialogs. OK and Cancel of the confirmation dialog are IDOK and IDCANCEL.
#define IDC_PROGRESS 1000
#define IDC_CONFIRM_TEXT 1004
#define IDC_STATUS_TEXT 1005
