#include "patch/system_queries.h"

#include <windows.h>

#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/command_line.h"

bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA(path.c_str(), &found));
    return search.valid();
}

std::string GetProgramFolder()
{
    return ProgramFolderFromCommandLine(GetCommandLineA(), IsAnsiLeadByte);
}
