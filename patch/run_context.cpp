#include "patch/run_context.h"

#include "patch/descriptor_versions.h"
#include "patch/installed_suite.h"
#include "patch/product_registry.h"
#include "patch/system_queries.h"

RunContext runContext;

void ComputeRunContext(const std::string& programFolder)
{
    runContext.programFolder = programFolder;
    runContext.installDir = ReadProductValue(kInstallDirValue);
    runContext.installedVersion = ReadProductValue(kVersionValue);
    runContext.hasPrivateJre = FileExists(runContext.installDir + kPrivateJavaw);
    runContext.javaVersion = GetJavaVersion();
    runContext.javaHome = ResolveJavaHome(runContext.hasPrivateJre);
}
