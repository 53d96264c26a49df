/*
 * Restricts the DLL search before anything else, then builds the run context and returns
 * InitInstance's result as the exit code.
 */
#include <windows.h>

#include "common/win/dll_search.h"
#include "patch/patch_app.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RestrictDllSearchToSystem32();
    PatchApp app(ComputeRunContext(GetProgramFolder()));
    return static_cast<int>(app.InitInstance(GetCommandLineA()));
}
