#include "patch/run_context.h"

#include "common/suite/installed_suite.h"
#include "common/suite/product_registry.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "patch/descriptor_rules.h"
#include "patch/descriptor_versions.h"

namespace {

const std::string& NoText()
{
    static const std::string kNone;
    return kNone;
}

}  // namespace

const std::string& RunContext::Text(int code) const
{
    return language != nullptr ? language->Text(code) : NoText();
}

const std::string& RunContext::Caption() const
{
    return language != nullptr ? language->caption() : NoText();
}

RunContext ComputeRunContext(const std::string& programFolder)
{
    RunContext context;
    context.programFolder = programFolder;
    // Every path below the suite is built by appending "\..." to the folder, so a registration
    // that ends in a separator would name each of them with a doubled one.
    context.installDir = WithoutTrailingSeparators(ReadProductValue(kInstallDirValue), IsAnsiLeadByte);
    context.installedVersion = ReadProductValue(kVersionValue);
    context.hasPrivateJre = FileExists(context.installDir + kPrivateJavaw);
    context.javaVersion = GetJavaVersion(context);
    context.javaHome = ResolveJavaHome(context.javaVersion, context.installDir, context.hasPrivateJre);
    return context;
}
