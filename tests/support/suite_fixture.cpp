/*
 * Puts a made-up office installation on the machine and takes it away again. InstallSuite clears
 * the old state, lays out the folders and files, then writes the registry values that point to
 * them. SuiteFixture ties this to an object's life: its constructor installs and its destructor
 * calls RemoveSuite. The registry keys and the folder are the same for every fixture, so two
 * cannot live side by side.
 */
#include "tests/support/suite_fixture.h"

#include "common/win/unique_resource.h"
#include "common/suite/installed_suite.h"
#include "patch/java_tools.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"

std::string FixtureInstallDir()
{
    return "C:\\Program Files\\\xf6\xab\xcd\xa9 Office";
}

bool SetRegistryText(HKEY root, const std::string& subkey, const char* name, const std::string& text)
{
    UniqueHKey key;
    // Creates the keys missing along the path, or opens the key if it exists.
    if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size of a REG_SZ value counts the closing null, hence the + 1.
    return RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

void DeleteRegistryTree(HKEY root, const std::string& subkey)
{
    RegDeleteTreeA(root, subkey.c_str());
    RegDeleteKeyA(root, subkey.c_str());
}

void RemoveSuite()
{
    DeleteRegistryTree(HKEY_CLASSES_ROOT, kProductKey);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    RemoveTree(FixtureInstallDir());
}

std::string InstallSuite(const SuiteOptions& options)
{
    const std::string installDir = FixtureInstallDir();
    // Without this, parts of an earlier installation would outlive a change of options, such as an
    // Uninstall entry when uninstallEntry is now false.
    RemoveSuite();
    CreateFolders(installDir + "\\System");
    CreateFolders(installDir + "\\Upgrade");
    // A zip archive without entries: the 4-byte end record signature and 18 zero bytes make the
    // whole 22-byte record.
    WriteFileBytes(installDir + "\\Tavo_Office.jar", "PK\x05\x06" + std::string(18, '\0'));
    if (options.privateJre) {
        // Only its presence counts: it tells that the suite brings its own runtime in "\Jre".
        CreateFolders(installDir + "\\Jre\\bin");
        WriteFileBytes(installDir + kPrivateJavaw, "MZ");
        if (options.javaTools) {
            // The build's forwarders (JAVA_TOOLS_JAR_EXE, JAVA_TOOLS_UNPACK200_EXE: Unix paths).
            CopyFileA(WindowsPathOfHostFile(JAVA_TOOLS_JAR_EXE).c_str(),
                      (installDir + kPrivateJre + kRuntimeJarTool).c_str(), FALSE);
            CopyFileA(WindowsPathOfHostFile(JAVA_TOOLS_UNPACK200_EXE).c_str(), (installDir + kUnpackTool).c_str(),
                      FALSE);
        }
    }
    // Only the registry value gets the quotes; the folder returned to the caller has none.
    const std::string stored = options.quotedInstallDir ? "\"" + installDir + "\"" : installDir;
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, kInstallDirValue, stored);
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, kVersionValue, options.version);
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, kRtfLinkedValue, "1");
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, kMsLinkedValue, "1");
    if (options.uninstallEntry) {
        SetRegistryText(HKEY_LOCAL_MACHINE, kUninstallKey, kDisplayVersionValue, options.version);
    }
    return installDir;
}

SuiteFixture::SuiteFixture(const SuiteOptions& options) : installDir_(InstallSuite(options)) {}

SuiteFixture::~SuiteFixture()
{
    RemoveSuite();
}
