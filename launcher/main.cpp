#include <windows.h>

#include "common/win/dll_search.h"
#include "launcher/unfurl_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int)
{
    // Before anything else: the launcher runs from a download folder, where a planted system
    // library would otherwise be loaded with the installer's rights.
    RestrictDllSearchToSystem32();
    UnfurlApp app(instance);
    app.InitInstance(commandTail != nullptr ? commandTail : "", GetCommandLineA());
    return 0;
}
