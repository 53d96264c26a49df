// UnRAR.exe x <archive> <destination>: extracts a payload archive (RAR 4, stored entries) below
// the destination. The launcher runs it with every path quoted; unquoted paths work too. It never
// asks anything and never reads standard input: an existing file is overwritten.

#include <windows.h>
#include <shellapi.h>

#include <new>
#include <string>

#include "common/win/dll_search.h"
#include "common/win/unique_resource.h"
#include "tools/unrar/console.h"
#include "tools/unrar/exit_codes.h"
#include "tools/unrar/extraction.h"

namespace {

constexpr const wchar_t* kUsage = L"usage: UnRAR.exe x <archive> <destination>";

int Fail(ExitCode code, const std::wstring& message)
{
    PrintLine(L"UnRAR: " + message, true);
    return static_cast<int>(code);
}

int Run()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) return Fail(ExitCode::kMemory, L"cannot read the command line");
    UniqueLocalMemory arguments(reinterpret_cast<HLOCAL>(argv));
    if (argc != 4 || (std::wstring(argv[1]) != L"x" && std::wstring(argv[1]) != L"X")) {
        return Fail(ExitCode::kUsage, kUsage);
    }
    const std::wstring archive = argv[2];
    std::wstring destination = argv[3];
    // A quoted destination with a trailing backslash ("C:\dest\") reaches us with a quote at its
    // end, as the command-line rules read \" as a quote; a quote can be in no Windows path.
    if (!destination.empty() && destination.back() == L'"') destination.pop_back();
    if (archive.empty() || destination.empty()) return Fail(ExitCode::kUsage, kUsage);

    const ExtractionResult result = ExtractArchive(archive, destination);
    if (result.code != ExitCode::kSuccess) {
        std::wstring message = result.entry.empty() ? archive : result.entry;
        message += L": " + result.message;
        if (result.error != 0) message += L" (" + SystemErrorText(result.error) + L")";
        return Fail(result.code, message);
    }
    PrintLine(L"UnRAR: " + std::to_wstring(result.files) + L" files and " + std::to_wstring(result.folders) +
                  L" folders extracted",
              false);
    return static_cast<int>(ExitCode::kSuccess);
}

} // namespace

int main()
{
    RestrictDllSearchToSystem32();
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        return Fail(ExitCode::kMemory, L"not enough memory");
    }
}
