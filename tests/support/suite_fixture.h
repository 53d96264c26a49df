#pragma once
// A fresh installation of the office suite on the Wine machine: the registration under
// HKEY_CLASSES_ROOT\tavosoft and the Uninstall entry, the install folder (its path has a blank
// and a Chinese folder name in GBK) and the suite's own Java runtime. Removed again, registry
// and folder, when the object goes. Test programs that use it take the ctest lock "desktop"
// (add_wine_test ... DESKTOP), which also keeps their windows apart.

#include <windows.h>

#include <string>

struct SuiteOptions {
    std::string version = "6.1.0305.131ZH";
    bool privateJre = true;         // installDir\Jre\bin\javaw.exe
    bool quotedInstallDir = false;  // install_dir stored with quotes around it, as some installers do
    bool uninstallEntry = true;     // the suite's Uninstall key exists
    bool javaTools = false;         // with privateJre: Jre\bin\jar.exe and unpack200.exe, which run the host's tools
};

class SuiteFixture {
public:
    explicit SuiteFixture(const SuiteOptions& options = SuiteOptions());
    ~SuiteFixture();
    SuiteFixture(const SuiteFixture&) = delete;
    SuiteFixture& operator=(const SuiteFixture&) = delete;

    const std::string& installDir() const { return installDir_; }

private:
    std::string installDir_;
};

// Installs the suite fresh (whatever was there is removed first) and leaves it installed;
// answers the install folder.
std::string InstallSuite(const SuiteOptions& options = SuiteOptions());

// Removes every trace of a suite from the machine (registration, Uninstall entry, folder).
void RemoveSuite();

// The install folder the fixture uses: "C:\Program Files\霁桐 Office" in GBK.
std::string FixtureInstallDir();

// Sets a string value below a registry root, creating the key; deletes a key with all below it.
bool SetRegistryText(HKEY root, const std::string& subkey, const char* name, const std::string& text);
void DeleteRegistryTree(HKEY root, const std::string& subkey);
