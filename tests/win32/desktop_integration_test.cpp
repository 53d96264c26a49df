// The steps that adjust the suite's surroundings, run against the real registry, shell and common
// application data folder of the Wine machine. The suite's link tool is the recorder fixture
// (MISC_RECORDER_EXE), which writes down every command line it is started with. The broadcasts
// of the steps and the shell's association notice reach a hidden top-level window of the test,
// which reads the machine "Path" and the icon size at the moment each arrives, so the values in
// between are seen too. The machine "Path" and the icon size are put back as they were when each
// test ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/suite/installed_suite.h"
#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

#ifndef MISC_RECORDER_EXE
#error "MISC_RECORDER_EXE must name the recorder that stands in for Misc.exe"
#endif

namespace {

constexpr char kEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char kPathValue[] = "Path";
constexpr char kWindowMetricsKey[] = "Control Panel\\Desktop\\WindowMetrics";
constexpr char kIconSizeValue[] = "Shell Icon Size";

// What the recorder writes beside itself (installDir\System).
constexpr char kMiscCalls[] = "\\System\\misc-calls.txt";

// A registry value as the system stores it.
struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::string bytes;  // as stored, a string's terminating zero included

    bool operator==(const StoredValue& other) const
    {
        return exists == other.exists && (!exists || (type == other.type && bytes == other.bytes));
    }
};

// A string value's stored bytes: the text and its terminating zero.
StoredValue Text(const std::string& text, DWORD type = REG_SZ)
{
    return StoredValue{true, type, text + std::string(1, '\0')};
}

const StoredValue kAbsent{};

std::ostream& operator<<(std::ostream& out, const StoredValue& value)
{
    if (!value.exists) return out << "(absent)";
    return out << "type " << value.type << " \"" << value.bytes.c_str() << "\" (" << value.bytes.size() << " bytes)";
}

StoredValue ReadStored(HKEY root, const char* subkey, const char* name)
{
    StoredValue value;
    UniqueHKey key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return value;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return value;
    value.bytes.assign(size, '\0');
    if (RegQueryValueExA(key.get(), name, nullptr, &value.type, reinterpret_cast<BYTE*>(&value.bytes[0]), &size) !=
        ERROR_SUCCESS) {
        return StoredValue();
    }
    value.bytes.resize(size);
    value.exists = true;
    return value;
}

// Stores `value` (deletes the value when it is absent), creating the key.
bool WriteStored(HKEY root, const char* subkey, const char* name, const StoredValue& value)
{
    UniqueHKey key;
    if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    if (!value.exists) {
        const LONG deleted = RegDeleteValueA(key.get(), name);
        return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
    }
    return RegSetValueExA(key.get(), name, 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                          static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const char* subkey)
{
    UniqueHKey key;
    return RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

// A machine-wide value other programs of the bench rely on, put back byte for byte (or removed
// again, with its key when the test made that) when the object goes.
class SavedRegistryValue {
public:
    SavedRegistryValue(HKEY root, const char* subkey, const char* name)
        : root_(root), subkey_(subkey), name_(name), keyExisted_(KeyExists(root, subkey)),
          saved_(ReadStored(root, subkey, name))
    {
    }
    ~SavedRegistryValue()
    {
        if (!keyExisted_) {
            RegDeleteKeyA(root_, subkey_);
            return;
        }
        WriteStored(root_, subkey_, name_, saved_);
    }
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

private:
    HKEY root_;
    const char* subkey_;
    const char* name_;
    bool keyExisted_;
    StoredValue saved_;
};

// The suite's cache folder below the all-users application data folder. The suite is not really
// installed on the bench, so its folders there are the tests' own: removed before and after.
class CacheFolders {
public:
    CacheFolders()
    {
        char common[MAX_PATH] = {};
        if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common) == S_OK) {
            root_ = std::string(common) + "\\Tavosoft";
        }
        if (!root_.empty()) RemoveTree(root_);
    }
    ~CacheFolders()
    {
        if (!root_.empty()) RemoveTree(root_);
    }
    CacheFolders(const CacheFolders&) = delete;
    CacheFolders& operator=(const CacheFolders&) = delete;

    bool known() const { return !root_.empty(); }
    std::string Suite() const { return root_ + "\\Tavo_Office"; }
    std::string Cache() const { return Suite() + "\\System"; }
    // Empties the folders again, for the next case.
    void Clear() const { RemoveTree(root_); }

private:
    std::string root_;
};

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The command lines a recorder wrote into `record`, one per run.
std::vector<std::string> RecordedRuns(const std::string& record)
{
    const std::string text = ReadFileBytes(record);
    std::vector<std::string> runs;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            runs.push_back(text.substr(start) + " (no CR LF)");
            break;
        }
        runs.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return runs;
}

// A message the shell sends when file associations changed (SHChangeNotifyRegister).
constexpr UINT kAssociationsMessage = WM_APP + 17;
// Posted by the test: everything posted before it has been handled when it is.
constexpr UINT kFlushMessage = WM_APP + 18;
constexpr UINT kEndMessage = WM_APP + 19;

// One notification the steps sent, with the values as they stood when it arrived.
struct Seen {
    std::string what;  // the broadcast's parameter, "(none)" without one, or "associations"
    StoredValue path;
    StoredValue iconSize;
};

// A hidden top-level window on a thread of its own, registered for the shell's association
// notifications. A step's broadcast waits until the window's procedure has answered, so the
// values it reads are those of the moment the broadcast went out. Not on the test's own thread:
// Wine hands an ANSI broadcast to the windows of the sending thread as if its text were Unicode
// (checked on the bench), while windows of other threads and processes, where the shell and every
// other program live, get the text as sent.
class NotificationRecorder {
public:
    NotificationRecorder()
        : started_(CreateEventA(nullptr, FALSE, FALSE, nullptr)), flushed_(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
        thread_.reset(CreateThread(nullptr, 0, &NotificationRecorder::ThreadMain, this, 0, nullptr));
        if (thread_) WaitForSingleObject(started_.get(), 10000);
    }
    ~NotificationRecorder()
    {
        if (window_ != nullptr) PostMessageA(window_, kEndMessage, 0, 0);
        if (thread_) WaitForSingleObject(thread_.get(), 10000);
    }
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    bool ready() const { return window_ != nullptr && registration_ != 0; }

    // What arrived so far, oldest first, once the window has handled everything posted to it;
    // forgotten afterwards.
    std::vector<Seen> Take()
    {
        if (window_ != nullptr && PostMessageA(window_, kFlushMessage, 0, 0)) {
            WaitForSingleObject(flushed_.get(), 10000);
        }
        std::vector<Seen> seen;
        std::lock_guard<std::mutex> lock(mutex_);
        seen.swap(seen_);
        return seen;
    }

    // The kinds of what arrived, in order.
    static std::vector<std::string> Kinds(const std::vector<Seen>& seen)
    {
        std::vector<std::string> kinds;
        for (const Seen& s : seen) kinds.push_back(s.what);
        return kinds;
    }

private:
    static constexpr char kClassName[] = "DesktopStepsRecorder";

    static DWORD WINAPI ThreadMain(void* parameter)
    {
        auto* self = static_cast<NotificationRecorder*>(parameter);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &NotificationRecorder::Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, kClassName, "desktop steps", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        if (window != nullptr) {
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            LPITEMIDLIST desktop = nullptr;
            if (SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop) == S_OK) {
                SHChangeNotifyEntry entry = {desktop, TRUE};
                self->registration_ = SHChangeNotifyRegister(window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                                             SHCNE_ASSOCCHANGED, kAssociationsMessage, 1, &entry);
                CoTaskMemFree(desktop);
            }
        }
        self->window_ = window;
        SetEvent(self->started_.get());
        if (window == nullptr) return 1;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        return 0;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<NotificationRecorder*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        switch (message) {
        case WM_SETTINGCHANGE:
            self->Record(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "(none)");
            return 0;
        case kAssociationsMessage:
            self->Record("associations");
            return 0;
        case kFlushMessage:
            SetEvent(self->flushed_.get());
            return 0;
        case kEndMessage:
            if (self->registration_ != 0) SHChangeNotifyDeregister(self->registration_);
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
        }
    }

    void Record(const std::string& what)
    {
        Seen seen{what, ReadStored(HKEY_LOCAL_MACHINE, kEnvironmentKey, kPathValue),
                  ReadStored(HKEY_CURRENT_USER, kWindowMetricsKey, kIconSizeValue)};
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(std::move(seen));
    }

    UniqueHandle started_;
    UniqueHandle flushed_;
    UniqueHandle thread_;
    HWND window_ = nullptr;      // set by the recorder's thread before `started_`
    ULONG registration_ = 0;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

class DesktopStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder_.ready()) << "no window or no shell notification on the bench";
        ASSERT_TRUE(caches_.known()) << "the bench names no common application data folder";
        // What reached the window before the test began is not the steps' doing.
        recorder_.Take();
    }

    // Puts the recorder in as the suite's link tool.
    static bool InstallLinkTool(const PackStage& stage)
    {
        return CopyFileA(WindowsPathOfHostFile(MISC_RECORDER_EXE).c_str(),
                         (stage.installDir() + kMiscTool).c_str(), FALSE) != FALSE;
    }

    // The command lines the link tool of the stage's suite was started with, one per run.
    static std::vector<std::string> LinkToolRuns(const PackStage& stage)
    {
        return RecordedRuns(stage.installDir() + kMiscCalls);
    }

    static std::vector<std::string> ExpectedRuns(const std::vector<std::string>& options)
    {
        std::vector<std::string> runs;
        for (const std::string& option : options) {
            runs.push_back("\"" + FixtureInstallDir() + kMiscTool + "\" " + option);
        }
        return runs;
    }

    static void SetLinkValue(const char* name, const char* text)
    {
        if (text != nullptr) {
            SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, name, text);
            return;
        }
        UniqueHKey key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kProductKey, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS) {
            RegDeleteValueA(key.get(), name);
        }
    }

    static StoredValue MachinePath() { return ReadStored(HKEY_LOCAL_MACHINE, kEnvironmentKey, kPathValue); }
    static StoredValue IconSize() { return ReadStored(HKEY_CURRENT_USER, kWindowMetricsKey, kIconSizeValue); }

    SavedRegistryValue savedPath_{HKEY_LOCAL_MACHINE, kEnvironmentKey, kPathValue};
    SavedRegistryValue savedIconSize_{HKEY_CURRENT_USER, kWindowMetricsKey, kIconSizeValue};
    CacheFolders caches_;
    NotificationRecorder recorder_;
};

const std::vector<std::string> kAllLinkOptions = {"-UnLinkRtf", "-TvoLinkRtf", "-UnLink",
                                                  "-TvoLinkXls", "-TvoLinkDoc", "-TvoLinkPpt"};

TEST_F(DesktopStepsTest, TheLinkToolRunsForEachGroupThatIsOn)
{
    const char* kNone = nullptr;
    struct Case {
        const char* name;
        const char* rtf;  // null: the value is absent
        const char* ms;
        bool payloadTool;
        bool suiteTool;
        bool answer;
        std::vector<std::string> options;
    } cases[] = {
        {"both on", "1", "1", true, true, true, kAllLinkOptions},
        {"rtf only", "1", "0", true, true, true, {"-UnLinkRtf", "-TvoLinkRtf"}},
        {"office only", kNone, "1", true, true, true, {"-UnLink", "-TvoLinkXls", "-TvoLinkDoc", "-TvoLinkPpt"}},
        {"both off", "0", "0", true, true, true, {}},
        {"both absent", kNone, kNone, true, true, true, {}},
        // The registration's quotes are not part of the value; "11" is not "1".
        {"quoted and longer", "\"1\"", "11", true, true, true, {"-UnLinkRtf", "-TvoLinkRtf"}},
        {"no new tool in the payload", "1", "1", false, true, false, {}},
        {"the suite has no tool to start", "1", "1", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackStage stage(EmptyRunDescriptor("0"));
        SetLinkValue(kRtfLinkedValue, c.rtf);
        SetLinkValue(kMsLinkedValue, c.ms);
        if (c.payloadTool) {
            ASSERT_TRUE(stage.AddResource("Program\\System\\Misc.exe", "MZ"));
        }
        if (c.suiteTool) {
            ASSERT_TRUE(InstallLinkTool(stage));
        }
        PatchJob job(stage.context());
        EXPECT_EQ(job.RelinkDocumentTypes(), c.answer);
        EXPECT_EQ(LinkToolRuns(stage), ExpectedRuns(c.options));
    }
}

TEST_F(DesktopStepsTest, TheLinkToolsPathIsQuoted)
{
    // The system starts an unquoted path with blanks as the first program its words name, here
    // base\Tavo.exe; Wine even quotes the line it hands to the program it found, so only a decoy
    // tells. The base is the test's own folder without blanks, so the decoy lies in it too.
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    ASSERT_GT(length, 0u);
    const std::string base = std::string(temp, length) + "tavo-desktop-" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(base.find(' '), std::string::npos) << base;
    RemoveTree(base);
    struct RemovedAtEnd {
        const std::string& path;
        ~RemovedAtEnd() { RemoveTree(path); }
    } removedAtEnd{base};
    const std::string installDir = base + "\\Tavo Suite";
    ASSERT_TRUE(CreateFolders(installDir + "\\System"));
    const std::string recorder = WindowsPathOfHostFile(MISC_RECORDER_EXE);
    ASSERT_TRUE(CopyFileA(recorder.c_str(), (installDir + kMiscTool).c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(recorder.c_str(), (base + "\\Tavo.exe").c_str(), FALSE));

    PackStage stage(EmptyRunDescriptor("0"));
    ASSERT_TRUE(stage.AddResource("Program\\System\\Misc.exe", "MZ"));
    stage.context().installDir = installDir;
    PatchJob job(stage.context());
    EXPECT_TRUE(job.RelinkDocumentTypes());

    std::vector<std::string> expected;
    for (const std::string& option : kAllLinkOptions) {
        expected.push_back("\"" + installDir + kMiscTool + "\" " + option);
    }
    EXPECT_EQ(RecordedRuns(installDir + kMiscCalls), expected);
    EXPECT_EQ(ReadFileBytes(base + "\\misc-calls.txt"), "") << "the decoy was started";
}

TEST_F(DesktopStepsTest, TheCacheFilesAreDeletedAndLogged)
{
    struct Case {
        const char* name;
        bool cacheFolder;   // Tavosoft\Tavo_Office\System is there
        bool index;         // the cache files (in the cache folder, else one level up)
        bool fonts;
        bool indexInUse;    // held open without sharing by the running suite
        std::vector<std::string> log;  // "index ok", "index failed", "fonts ok" ...
        bool indexLeft;
        bool fontsLeft;
    } cases[] = {
        {"both", true, true, true, false, {"index ok", "fonts ok"}, false, false},
        {"fonts only", true, false, true, false, {"fonts ok"}, false, false},
        {"index only", true, true, false, false, {"index ok"}, false, false},
        {"index in use", true, true, true, true, {"index failed", "fonts ok"}, true, false},
        {"no System folder", false, true, true, false, {}, true, true},
        {"no cache files", true, false, false, false, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caches_.Clear();
        PackStage stage(EmptyRunDescriptor("0"));
        const std::string folder = c.cacheFolder ? caches_.Cache() : caches_.Suite();
        ASSERT_TRUE(CreateFolders(folder));
        if (c.index) {
            ASSERT_TRUE(WriteFileBytes(folder + "\\index", "index"));
        }
        if (c.fonts) {
            ASSERT_TRUE(WriteFileBytes(folder + "\\fonts", "fonts"));
        }
        UniqueHandle inUse;
        if (c.indexInUse) {
            inUse.reset(CreateFileA((folder + "\\index").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(inUse.valid());
        }

        PatchJob job(stage.context());
        job.DeleteSuiteCaches();
        inUse.reset();

        std::string log;
        for (const std::string& entry : c.log) {
            const std::string name = entry.substr(0, entry.find(' '));
            const std::string path = folder + "\\" + name;
            log += (entry.find("ok") != std::string::npos ? "Delete " + path + " successfullly."
                                                           : "Delete " + path + " failed.") +
                   "\r\n";
        }
        EXPECT_EQ(stage.Log(), log);
        EXPECT_EQ(Exists(folder + "\\index"), c.indexLeft);
        EXPECT_EQ(Exists(folder + "\\fonts"), c.fontsLeft);
    }

    // Without the suite's folders nothing is made there.
    caches_.Clear();
    PackStage stage(EmptyRunDescriptor("0"));
    PatchJob job(stage.context());
    job.DeleteSuiteCaches();
    EXPECT_EQ(stage.Log(), "");
    EXPECT_FALSE(Exists(caches_.Suite()));
}

TEST_F(DesktopStepsTest, TheScienceImageIndexGoesOnlyWithNewImages)
{
    const std::vector<std::string> all = {"logicalData", "logicalData_0", "logicalData_1", "logicalData_2",
                                          "logicalData_3", "formula.png"};
    struct Case {
        const char* name;
        bool payloadImages;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {"new images", true, all, {"logicalData_3", "formula.png"}},
        {"no new images", false, all, all},
        {"part of the index", true, {"logicalData_1", "formula.png"}, {"formula.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackStage stage(EmptyRunDescriptor("0"));
        const std::string images = stage.installDir() + kScienceImages;
        ASSERT_TRUE(CreateFolders(images));
        for (const std::string& name : c.before) ASSERT_TRUE(WriteFileBytes(images + "\\" + name, name));
        if (c.payloadImages) {
            ASSERT_TRUE(stage.AddResource("ScienceEditorImages\\new.png", "png"));
        }

        PatchJob job(stage.context());
        job.ResetScienceImageIndex();

        std::vector<std::string> left;
        for (const std::string& name : all) {
            if (Exists(images + "\\" + name)) left.push_back(name);
        }
        EXPECT_EQ(left, c.after);
        EXPECT_EQ(stage.Log(), "");
    }
}

// A machine "Path" of `size` bytes, far longer than the step's old 1024-byte buffer, not ending
// with ';'.
std::string LongPath(size_t size)
{
    std::string path;
    for (int n = 0; path.size() < size; ++n) path += "C:\\Tools\\Folder" + std::to_string(n) + ";";
    path.resize(size);
    if (path.back() == ';') path.back() = 'x';
    return path;
}

TEST_F(DesktopStepsTest, TheMediaLibraryJoinsTheMachinePath)
{
    const std::string dir = FixtureInstallDir() + "\\Lib\\xuggler\\bin";
    // The same folder with its ASCII letters in lower case ("霁桐" in GBK stays as it is).
    const std::string lower = "c:\\program files\\\xf6\xab\xcd\xa9 office\\lib\\xuggler\\bin";
    const std::string longPath = LongPath(2000);
    const std::string longHolding = longPath + ";" + dir + ";C:\\Z";
    struct Case {
        const char* name;
        bool payloadLibrary;
        StoredValue before;
        StoredValue after;
    } cases[] = {
        {"two entries", true, Text("C:\\A;C:\\B", REG_EXPAND_SZ), Text("C:\\A;C:\\B;" + dir, REG_EXPAND_SZ)},
        {"ending with ;", true, Text("C:\\A;", REG_EXPAND_SZ), Text("C:\\A;" + dir, REG_EXPAND_SZ)},
        {"ending with ;;", true, Text("C:\\A;;", REG_EXPAND_SZ), Text("C:\\A;;" + dir, REG_EXPAND_SZ)},
        {"empty", true, Text("", REG_EXPAND_SZ), Text(dir, REG_EXPAND_SZ)},
        {"absent", true, kAbsent, Text(dir, REG_EXPAND_SZ)},
        {"already there", true, Text("C:\\A;" + dir + ";C:\\B", REG_EXPAND_SZ),
         Text("C:\\A;" + dir + ";C:\\B", REG_EXPAND_SZ)},
        {"there in another case", true, Text("C:\\A;" + lower, REG_EXPAND_SZ),
         Text("C:\\A;" + lower + ";" + dir, REG_EXPAND_SZ)},
        {"2000 bytes", true, Text(longPath, REG_EXPAND_SZ), Text(longPath + ";" + dir, REG_EXPAND_SZ)},
        {"there after byte 1024", true, Text(longHolding, REG_EXPAND_SZ), Text(longHolding, REG_EXPAND_SZ)},
        {"stored as REG_SZ", true, Text("C:\\A", REG_SZ), Text("C:\\A;" + dir, REG_EXPAND_SZ)},
        // Not a search path the system would read: not replaced by one.
        {"stored as REG_BINARY", true, StoredValue{true, REG_BINARY, "C:\\A"}, StoredValue{true, REG_BINARY, "C:\\A"}},
        {"no library in the payload", false, Text("C:\\A", REG_EXPAND_SZ), Text("C:\\A", REG_EXPAND_SZ)},
        {"no library and no Path", false, kAbsent, kAbsent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackStage stage(EmptyRunDescriptor("0"));
        if (c.payloadLibrary) {
            ASSERT_TRUE(stage.AddResource("Lib\\Lib\\xuggler\\bin\\xuggle.dll", "dll"));
        }
        ASSERT_TRUE(WriteStored(HKEY_LOCAL_MACHINE, kEnvironmentKey, kPathValue, c.before))
            << "the bench's user cannot write the machine environment";
        recorder_.Take();

        PatchJob job(stage.context());
        job.AddMediaLibraryToPath();

        EXPECT_EQ(MachinePath(), c.after);
        const std::vector<Seen> seen = recorder_.Take();
        if (c.after == c.before) {
            EXPECT_TRUE(seen.empty()) << seen.size() << " notifications for an unchanged Path";
            continue;
        }
        EXPECT_EQ(NotificationRecorder::Kinds(seen), std::vector<std::string>{"Environment"});
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].path, c.after) << "the Path must be written before it is announced";
        }
    }
}

TEST_F(DesktopStepsTest, TheIconSizeIsRaisedAndPutBack)
{
    DWORD thirtyTwo = 32;
    const StoredValue dword{true, REG_DWORD, std::string(reinterpret_cast<const char*>(&thirtyTwo), sizeof thirtyTwo)};
    const StoredValue tooLong = Text(std::string(300, '3'));
    struct Case {
        const char* name;
        bool payloadIcons;
        StoredValue before;
        std::vector<std::string> sizesSeen;  // at each settings broadcast
        bool associations;
        StoredValue after;
    } cases[] = {
        {"32", true, Text("32"), {"33", "32"}, true, Text("32")},
        {"absent", true, kAbsent, {}, true, kAbsent},
        // The size is read as a number and written back as one.
        {"number with text around it", true, Text(" 48px"), {"49", "48"}, true, Text("48")},
        {"not a text", true, dword, {}, true, dword},
        {"longer than an icon size can be", true, tooLong, {}, true, tooLong},
        {"no icons in the payload", false, Text("32"), {}, false, Text("32")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackStage stage(EmptyRunDescriptor("0"));
        if (c.payloadIcons) {
            ASSERT_TRUE(stage.AddResource("FileIcon\\doc.ico", "ico"));
        }
        ASSERT_TRUE(WriteStored(HKEY_CURRENT_USER, kWindowMetricsKey, kIconSizeValue, c.before));
        recorder_.Take();

        PatchJob job(stage.context());
        job.RefreshShellIcons();

        EXPECT_EQ(IconSize(), c.after);
        const std::vector<Seen> seen = recorder_.Take();
        std::vector<std::string> kinds(c.sizesSeen.size(), "(none)");
        if (c.associations) kinds.push_back("associations");
        EXPECT_EQ(NotificationRecorder::Kinds(seen), kinds);
        for (size_t i = 0; i < c.sizesSeen.size() && i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].iconSize, Text(c.sizesSeen[i])) << "at broadcast " << i;
        }
    }
}

// The payload parts the desktop steps answer to.
enum Parts : unsigned { kLinkTool = 1, kScience = 2, kLibrary = 4, kIcons = 8, kAllParts = 15 };

TEST_F(DesktopStepsTest, EachStepAnswersOnlyToItsOwnPartOfThePayload)
{
    const std::string dir = FixtureInstallDir() + "\\Lib\\xuggler\\bin";
    struct Case {
        const char* name;
        unsigned parts;
        bool suiteTool;
        std::vector<std::string> options;
        bool scienceIndexLeft;
        StoredValue path;
        std::vector<std::string> notifications;
    } cases[] = {
        {"nothing of the four: only the caches", 0, true, {}, true, Text("C:\\A", REG_EXPAND_SZ), {}},
        {"all four", kAllParts, true, kAllLinkOptions, false, Text("C:\\A;" + dir, REG_EXPAND_SZ),
         {"Environment", "(none)", "(none)", "associations"}},
        // The other steps do not depend on the link tool's runs.
        {"all four, the suite without its link tool", kAllParts, false, {}, false,
         Text("C:\\A;" + dir, REG_EXPAND_SZ), {"Environment", "(none)", "(none)", "associations"}},
        {"icons only", kIcons, true, {}, true, Text("C:\\A", REG_EXPAND_SZ), {"(none)", "(none)", "associations"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caches_.Clear();
        PackStage stage(EmptyRunDescriptor("0"));
        if (c.suiteTool) {
            ASSERT_TRUE(InstallLinkTool(stage));
        }
        ASSERT_TRUE(CreateFolders(caches_.Cache()));
        ASSERT_TRUE(WriteFileBytes(caches_.Cache() + "\\index", "index"));
        ASSERT_TRUE(WriteFileBytes(caches_.Cache() + "\\fonts", "fonts"));
        const std::string index = stage.installDir() + kScienceImages + "\\logicalData";
        ASSERT_TRUE(CreateFolders(stage.installDir() + kScienceImages));
        ASSERT_TRUE(WriteFileBytes(index, "index"));
        ASSERT_TRUE(WriteStored(HKEY_LOCAL_MACHINE, kEnvironmentKey, kPathValue, Text("C:\\A", REG_EXPAND_SZ)));
        ASSERT_TRUE(WriteStored(HKEY_CURRENT_USER, kWindowMetricsKey, kIconSizeValue, Text("32")));
        if (c.parts & kLinkTool) {
            ASSERT_TRUE(stage.AddResource("Program\\System\\Misc.exe", "MZ"));
        }
        if (c.parts & kScience) {
            ASSERT_TRUE(stage.AddResource("ScienceEditorImages\\new.png", "png"));
        }
        if (c.parts & kLibrary) {
            ASSERT_TRUE(stage.AddResource("Lib\\Lib\\xuggler\\bin\\xuggle.dll", "dll"));
        }
        if (c.parts & kIcons) {
            ASSERT_TRUE(stage.AddResource("FileIcon\\doc.ico", "ico"));
        }
        recorder_.Take();

        // As the driver calls them: the desktop steps after the version values, the icons last.
        PatchJob job(stage.context());
        job.UpdateDesktopIntegration();
        job.RefreshShellIcons();

        EXPECT_EQ(LinkToolRuns(stage), ExpectedRuns(c.options));
        EXPECT_FALSE(Exists(caches_.Cache() + "\\index"));
        EXPECT_FALSE(Exists(caches_.Cache() + "\\fonts"));
        EXPECT_EQ(stage.Log(), "Delete " + caches_.Cache() + "\\index successfullly.\r\nDelete " + caches_.Cache() +
                                   "\\fonts successfullly.\r\n");
        EXPECT_EQ(Exists(index), c.scienceIndexLeft);
        EXPECT_EQ(MachinePath(), c.path);
        EXPECT_EQ(IconSize(), Text("32"));
        EXPECT_EQ(NotificationRecorder::Kinds(recorder_.Take()), c.notifications);
    }
}

}  // namespace
