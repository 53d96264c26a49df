/*
 * Prepares the surroundings of a patch run: the descriptor and resource folder go to disk, the
 * message texts are filled in, and the context is then pointed at all of them. The stage owns the
 * texts and the context gets only their address, so the context must not be used after the stage
 * is gone.
 */
#include "tests/support/pack_stage.h"

std::string StageText(int code)
{
    return "msg" + std::to_string(code);
}

std::string EmptyRunDescriptor(const std::string& newVersion, const std::string& more)
{
    // more follows the last CRLF directly, so it has to open with a section header or its keys
    // would land in [delfile].
    return "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=" + newVersion +
           "\r\njava_version=1.5.0_04\r\n[resource]\r\nresource_num=0\r\n[delfile]\r\ndelfile_num=0\r\n" + more;
}

PackStage::PackStage(const std::string& descriptor, const SuiteOptions& suite)
    : suite_(suite), texts_(std::make_unique<LanguageRes>("zh_CN"))
{
    WriteFileBytes(pack_ / "patch.ini", descriptor);
    CreateFolders(pack_ / "resource");
    for (int code : {101, 102, 103, 106, 201, 202, 203, 205, 208, 209, 216, 401}) texts_->SetText(code, StageText(code));
    texts_->SetText(301, kTestCaption);

    context_.programFolder = pack_.path();
    context_.installDir = suite_.installDir();
    context_.installedVersion = suite.version;
    context_.hasPrivateJre = suite.privateJre;
    context_.javaVersion = "1.5.0_04";
    context_.javaHome = suite.privateJre ? suite_.installDir() + "\\Jre" : "0";
    context_.language = texts_.get();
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
