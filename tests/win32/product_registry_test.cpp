// The suite's registration read and written in the real registry of the Wine machine.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "common/suite/installed_suite.h"
#include "common/suite/java_runtime.h"
#include "common/suite/product_registry.h"
#include "common/win/unique_resource.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The tests change the suite's real registry keys and read them back through the functions under
// test. A SuiteFixture registers the suite for as long as it lives, and RemoveSuite gives the
// unregistered state. Two readers are set against each other: ReadProductValue strips quotes and
// falls back to the key's default value, while ReadStoredProductValues does neither. The keys are
// shared by the whole machine, so these tests must not run beside each other.
bool KeyExists(HKEY root, const char* subkey)
{
    UniqueHKey key;
    return RegOpenKeyExA(root, subkey, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

std::string JavaKey(const std::string& version)
{
    // The version is appended without a separator, so the constant has to end with its own
    // backslash.
    return std::string(kJavaRuntimeKey) + version;
}

TEST(ReadProductValue, ReadsTheSuiteRegistration)
{
    SuiteFixture suite;
    EXPECT_EQ(ReadProductValue(kInstallDirValue), suite.installDir());
    EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0305.131ZH");
}

TEST(ReadStoredProductValues, TakesTheNamedValuesAsStored)
{
    SuiteFixture suite;
    // With its terminating zero this makes 200 bytes, the most that is accepted; one byte more
    // gives an empty string, not a shortened one.
    const std::string fits(199, 'v');
    const std::string tooLong = fits + "w";
    struct Case {
        const char* name;
        const char* version;  // null: the value is deleted
        std::string expected;
    } cases[] = {
        {"as registered", "6.1.0305.131ZH", "6.1.0305.131ZH"},
        {"quotes kept", "\"6.1.0305.131ZH\"", "\"6.1.0305.131ZH\""},
        {"199 bytes and the zero fit", fits.c_str(), fits},
        {"200 bytes do not", tooLong.c_str(), ""},
        {"missing, no default value taken", nullptr, ""},
    };
    for (const Case& c : cases) {
        UniqueHKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, kProductKey, 0, KEY_READ | KEY_WRITE, key.put()), ERROR_SUCCESS);
        if (c.version != nullptr) {
            RegSetValueExA(key.get(), kVersionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.version),
                           static_cast<DWORD>(std::strlen(c.version) + 1));
        } else {
            RegDeleteValueA(key.get(), kVersionValue);
            // The default value is bait: a reader that fell back to it would return "default"
            // instead of nothing. The size 8 is seven letters and the zero.
            RegSetValueExA(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
        }
        StoredProductValues values;
        // A version that is missing or too long does not fail the call, and the install folder is
        // still filled in.
        ASSERT_TRUE(ReadStoredProductValues(values)) << c.name;
        EXPECT_EQ(values.installedVersion, c.expected) << c.name;
        EXPECT_EQ(values.installDir, suite.installDir()) << c.name;
    }
    RemoveSuite();
    StoredProductValues values;
    // A marker value, to show that a failed read leaves the caller's structure as it was.
    values.installDir = "untouched";
    EXPECT_FALSE(ReadStoredProductValues(values));
    EXPECT_EQ(values.installDir, "untouched");
}

TEST(ReadProductValue, RemovesQuotesWhereverTheyStand)
{
    SuiteOptions options;
    // The registry then holds the folder in quotes, while installDir() gives it without them.
    options.quotedInstallDir = true;
    SuiteFixture suite(options);
    EXPECT_EQ(ReadProductValue(kInstallDirValue), suite.installDir());
    // The stored text is a"b""c: one quote in the middle and two in a row, all of which must go.
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, "odd", "a\"b\"\"c");
    EXPECT_EQ(ReadProductValue("odd"), "abc");
}

TEST(ReadProductValue, FallsBackToTheKeysDefaultValue)
{
    SuiteFixture suite;
    HKEY root = HKEY_CLASSES_ROOT;
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(root, kProductKey, 0, KEY_WRITE, key.put()), ERROR_SUCCESS);
    RegDeleteValueA(key.get(), kInstallDirValue);
    RegDeleteValueA(key.get(), kVersionValue);
    // Named value gone and no default set yet, so there is nothing to fall back to.
    EXPECT_EQ(ReadProductValue(kInstallDirValue), "");
    SetRegistryText(root, kProductKey, "", "D:\\Default Office");
    EXPECT_EQ(ReadProductValue(kInstallDirValue), "D:\\Default Office");
    // The fallback does not look at which value was asked for, so a version query can answer with
    // a folder.
    EXPECT_EQ(ReadProductValue(kVersionValue), "D:\\Default Office");
}

TEST(ReadProductValue, AnswersEmptyWithoutARegistration)
{
    RemoveSuite();
    EXPECT_EQ(ReadProductValue(kInstallDirValue), "");
    EXPECT_EQ(ReadProductValue(kVersionValue), "");
}

TEST(ReadProductValue, ATooLongValueIsUnreadable)
{
    SuiteFixture suite;
    // 1023 characters and the zero fill 1024 bytes and are still read whole; 2000 are refused
    // outright, not cut.
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, "long", std::string(1023, 'x'));
    EXPECT_EQ(ReadProductValue("long"), std::string(1023, 'x'));
    SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, "long", std::string(2000, 'x'));
    EXPECT_EQ(ReadProductValue("long"), "");  // no default value is set either
}

TEST(WriteProductValue, WritesIntoTheExistingKeyOnly)
{
    {
        SuiteFixture suite;
        EXPECT_TRUE(WriteProductValue(kVersionValue, "6.1.0400.140ZH"));
        EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0400.140ZH");
    }
    // The fixture's scope has ended and taken the registration with it, so the write must fail and
    // must not bring the key back.
    EXPECT_FALSE(WriteProductValue(kVersionValue, "6.1.0400.140ZH"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kProductKey));
}

TEST(SetUninstallVersion, SetsDisplayVersionButNeverCreatesTheEntry)
{
    SuiteFixture suite;
    ASSERT_TRUE(SetUninstallVersion("6.1.0400.140ZH"));
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, key.put()), ERROR_SUCCESS);
    char text[64] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key.get(), kDisplayVersionValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, "6.1.0400.140ZH");
    EXPECT_EQ(size, sizeof "6.1.0400.140ZH");  // the stored length counts the terminating zero
    // Closed before the deletion, because Windows keeps a deleted key until its last handle is
    // closed.
    key.reset();

    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    EXPECT_FALSE(SetUninstallVersion("6.1.0400.140ZH"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// The order of the choice is pinned here: "0" wins over everything, then the private runtime, then
// the registered one, and that only for exactly 1.4.2_04. Whatever is left gives "0".
TEST(ResolveJavaHome, ChoosesTheRuntimeFolder)
{
    const std::string registered = "C:\\Program Files\\Java\\j2re1.4.2_04";
    struct Case {
        const char* javaVersion;
        bool privateJre;
        bool registered142;
        std::string expected;
    } cases[] = {
        {"0", true, true, "0"},                       // no runtime asked for
        {"1.5.0_04", true, false, "SUITE\\Jre"},      // the suite's own runtime, whatever its version
        {"1.4.2_04", true, true, "SUITE\\Jre"},
        {"1.5.0_04", false, true, "0"},               // machine-wide runtimes only for 1.4.2_04
        {"1.4.2_04", false, true, registered},
        {"1.4.2_04", false, false, "0"},
        {"1.4.2_040", false, true, "0"},              // exact comparison
    };
    // The test never creates this folder; whether a private runtime exists is told by the flag
    // alone.
    const std::string installDir = "C:\\Suite Folder";
    for (const Case& c : cases) {
        // Each case starts without the key. Otherwise the registration of the fifth case would
        // still be there for the sixth, which expects "0".
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, JavaKey("1.4.2_04"));
        if (c.registered142) SetRegistryText(HKEY_LOCAL_MACHINE, JavaKey("1.4.2_04"), kJavaHomeRegistryValue, registered);
        // "SUITE\Jre" in the table stands for the Jre folder below installDir; other entries are
        // compared as written.
        std::string expected = c.expected == "SUITE\\Jre" ? installDir + "\\Jre" : c.expected;
        EXPECT_EQ(ResolveJavaHome(c.javaVersion, installDir, c.privateJre), expected)
            << c.javaVersion << " private=" << c.privateJre;
    }
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, JavaKey("1.4.2_04"));
}

}  // namespace
