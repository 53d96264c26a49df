#include "common/suite/product_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "common/win/unique_resource.h"
#include "common/suite/installed_suite.h"
#include "common/suite/java_runtime.h"

namespace {

// Registry texts are read into an area of this size; a longer value counts as unreadable.
constexpr DWORD kValueArea = 1024;
// The launcher's area for each of its product values; a longer one does not fit and reads as
// missing.
constexpr DWORD kStoredValueArea = 200;

// Reads a value as text, whatever its registry type; false when it is missing or too long.
// A null `name` reads the key's default value.
bool QueryText(HKEY key, const char* name, std::string& text)
{
    char area[kValueArea + 1] = {};
    DWORD size = kValueArea;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(area), &size) != ERROR_SUCCESS) {
        return false;
    }
    // Stored strings may or may not carry their terminating zero: the text ends at the first.
    text.assign(area, strnlen(area, std::min<DWORD>(size, kValueArea)));
    return true;
}

bool SetText(HKEY root, const char* subkey, const std::string& name, const std::string& text)
{
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ | KEY_WRITE, key.put()) != ERROR_SUCCESS) return false;
    return RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

std::string RegisteredJavaHome(const std::string& version)
{
    UniqueHKey key;
    std::string subkey = std::string(kJavaRuntimeKey) + version;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return "0";
    std::string home;
    if (!QueryText(key.get(), kJavaHomeRegistryValue, home)) return "0";
    return home;
}

}  // namespace

std::string ReadProductValue(const std::string& name)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kProductKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return "";
    std::string text;
    if (!QueryText(key.get(), name.c_str(), text) && !QueryText(key.get(), nullptr, text)) return "";
    // Some installers store the folder quoted; the quotes are never part of a path.
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

bool ReadStoredProductValues(StoredProductValues& values)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kProductKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    const auto read = [&key](const char* name) {
        char area[kStoredValueArea + 1] = {};
        DWORD size = kStoredValueArea;
        if (RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(area), &size) !=
            ERROR_SUCCESS) {
            return std::string();
        }
        return std::string(area, strnlen(area, std::min<DWORD>(size, kStoredValueArea)));
    };
    values.installedVersion = read(kVersionValue);
    values.installDir = read(kInstallDirValue);
    return true;
}

bool WriteProductValue(const std::string& name, const std::string& text)
{
    return SetText(HKEY_CLASSES_ROOT, kProductKey, name, text);
}

bool SetUninstallVersion(const std::string& version)
{
    return SetText(HKEY_LOCAL_MACHINE, kUninstallKey, kDisplayVersionValue, version);
}

std::string ResolveJavaHome(const std::string& javaVersion, const std::string& installDir, bool hasPrivateJre)
{
    if (javaVersion == "0") return "0";
    if (hasPrivateJre) return installDir + kPrivateJre;
    // A machine-wide runtime is only ever looked up for this one version.
    if (javaVersion == kRegisteredJavaVersion) return RegisteredJavaHome(kRegisteredJavaVersion);
    return "0";
}
