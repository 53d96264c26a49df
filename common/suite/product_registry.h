#pragma once
// The suite's registration: where it is installed, which version it is, and the version it
// records after an upgrade; and the Java runtime folder a patch uses.

#include <string>

// A value of HKEY_CLASSES_ROOT\tavosoft, with every double quote removed; the key's default
// value when the named one is missing; "" when the key is missing or neither can be read.
std::string ReadProductValue(const std::string& name);

// The suite's registration as the launcher takes it: tavo_version and install_dir as stored.
struct StoredProductValues {
    std::string installedVersion;
    std::string installDir;
};

// Opens HKEY_CLASSES_ROOT\tavosoft and reads tavo_version and install_dir into `values`: the
// named values only (no default value), unchanged (quotes kept), each read into an area of 200
// bytes (199 of text and the terminating zero); a value that is missing or longer stays empty. False, with `values` untouched, when the key
// cannot be opened: the suite is not registered.
bool ReadStoredProductValues(StoredProductValues& values);

// Sets a string value of HKEY_CLASSES_ROOT\tavosoft. Never creates the key; false when the key
// cannot be opened for writing or the value cannot be set.
bool WriteProductValue(const std::string& name, const std::string& text);

// Sets DisplayVersion of the suite's Uninstall entry. Never creates the key (the suite's own
// installer owns it); false when the key is missing or the value cannot be set.
bool SetUninstallVersion(const std::string& version);

// The Java runtime folder for a patch that asks for `javaVersion` on the suite in `installDir`:
// "0" when the patch asks for none; the suite's own runtime when it has one (`hasPrivateJre`),
// whatever its version; the registered home of Java 1.4.2_04 when exactly that version is asked
// for; "0" otherwise.
std::string ResolveJavaHome(const std::string& javaVersion, const std::string& installDir, bool hasPrivateJre);
