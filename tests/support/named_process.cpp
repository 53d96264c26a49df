#include "tests/support/named_process.h"

NamedProcess::NamedProcess(const TempFolder& folder, const std::string& fileName, const std::string& childProgram)
{
    const std::string program = folder / fileName;
    if (!CopyFileA(childProgram.c_str(), program.c_str(), FALSE)) return;
    child_ = std::make_unique<ChildProcess>("\"" + program + "\" wait 120000");
}
