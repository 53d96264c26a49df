/*
 * Fills a map of texts by code from the pack's language file and hands them out by reference. The
 * code that ChooseLanguage picks serves Load twice, in the file name and as the section name. The
 * caption is also held in a member of its own, so Load and SetText both have to keep it in step
 * with the map.
 */
#include "patch/language_res.h"

#include "common/ini/ini_file.h"
#include "common/text/format.h"
#include "common/win/ansi.h"
#include "common/suite/installed_suite.h"
#include "common/win/file_tree.h"
#include "patch/descriptor_versions.h"
#include "patch/language_choice.h"
#include "patch/language_keys.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"

namespace {

constexpr int kCaptionCode = 301;

}  // namespace

LanguageRes::LanguageRes(std::string code) : code_(std::move(code)) {}

LanguageRes::~LanguageRes() = default;

bool LanguageRes::Load(const RunContext& context)
{
    // Set before the file test, so both members are filled even when Load answers false.
    programVersion_ = GetProgramVersion(context);
    jarFileName_ = kMainJar;
    const std::string file = FormatText("%s\\patchlang.%s.ini", context.programFolder.c_str(), code_.c_str());
    if (!FileExists(file)) {
        WriteLog(context, FormatText("Language resource file: %s does not find!", file.c_str()));
        return false;
    }
    IniFile texts(file, IsAnsiLeadByte);
    for (int code : kLanguageTextCodes) texts_[code] = texts.GetFileString(code_, "sz" + std::to_string(code), "");
    caption_ = texts_[kCaptionCode];
    return true;
}

const std::string& LanguageRes::Text(int code) const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string kNone;
    auto found = texts_.find(code);
    return found == texts_.end() ? kNone : found->second;
}

void LanguageRes::SetText(int code, std::string text)
{
    texts_[code] = std::move(text);
    if (code == kCaptionCode) caption_ = texts_[code];
}

std::string ChooseLanguage(const RunContext& context)
{
    return LanguageCodeForVersion(context.installedVersion);
}
