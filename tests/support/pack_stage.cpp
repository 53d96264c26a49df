#include "tests/support/pack_stage.h"

#include "patch/run_context.h"

std::string StageText(int code)
{
    return "msg" + std::to_string(code);
}

PackStage::PackStage(const std::string& descriptor, const SuiteOptions& suite)
    : suite_(suite), texts_(std::make_unique<LanguageRes>("zh_CN"))
{
    WriteFileBytes(pack_ / "patch.ini", descriptor);
    CreateFolders(pack_ / "resource");
    for (int code : {101, 102, 103, 106, 201, 202, 203, 205, 208, 209, 216, 401}) texts_->SetText(code, StageText(code));
    texts_->SetText(301, kTestCaption);

    runContext.programFolder = pack_.path();
    runContext.installDir = suite_.installDir();
    runContext.installedVersion = suite.version;
    runContext.hasPrivateJre = suite.privateJre;
    runContext.javaVersion = "1.5.0_04";
    runContext.javaHome = suite.privateJre ? suite_.installDir() + "\\Jre" : "0";
    runContext.silentMode = 0;
    runContext.autoMode = false;
    runContext.resourcePackMode = 0;
    runContext.language = texts_.get();
}

PackStage::~PackStage()
{
    runContext.language = nullptr;
    runContext.programFolder.clear();
    runContext.installDir.clear();
    runContext.installedVersion.clear();
    runContext.javaHome = "0";
    runContext.javaVersion = "0";
}

bool PackStage::AddResource(const std::string& relative, const std::string& bytes) const
{
    const std::string path = Resource(relative);
    return CreateFolders(path.substr(0, path.find_last_of('\\'))) && WriteFileBytes(path, bytes);
}

std::string PackStage::Log() const
{
    return ReadFileBytes(suite_.installDir() + "\\patchlog.txt");
}
