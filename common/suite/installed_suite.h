#pragma once
// What the system takes from the installed office suite. The suite is a separate product: the
// programs only read its registry values, watch its processes and change files below its install
// folder. Any installation that offers these values, folders and programs is enough to run a patch.

// HKEY_CLASSES_ROOT\tavosoft holds the suite's registration; all values are strings.
inline constexpr const char kProductKey[] = "tavosoft";
// The install folder, without trailing backslash; its absence means the suite is not installed.
inline constexpr const char kInstallDirValue[] = "install_dir";
// The installed version, dotted as 6.1.0305.131ZH; the language code is taken from it.
inline constexpr const char kVersionValue[] = "tavo_version";
// The Java runtime folder Patch used; written with tavo_version after a version upgrade.
inline constexpr const char kJavaHomeValue[] = "javahome";
// "1" turns the suite's document links for RTF or for Microsoft Office documents on.
inline constexpr const char kRtfLinkedValue[] = "rtffilelinked";
inline constexpr const char kMsLinkedValue[] = "msfilelinked";

// The suite's Uninstall entry below HKEY_LOCAL_MACHINE. Patch only sets DisplayVersion there,
// and only when the suite's installer made the key.
inline constexpr const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{5A1E7C44-3B90-4D2F-9E61-7C0D2B8A4F13}";
inline constexpr const char kDisplayVersionValue[] = "DisplayVersion";

// Files and folders below the install folder (appended to it as they stand).
// Its presence means the suite brings its own Java runtime in "\Jre".
inline constexpr const char kPrivateJavaw[] = "\\Jre\\bin\\javaw.exe";
inline constexpr const char kPrivateJre[] = "\\Jre";
// The suite's main jar, directly in the install folder, updated in place.
inline constexpr const char kMainJar[] = "Tavo_Office.jar";
// The document-link tool, run with one option and waited for.
inline constexpr const char kMiscTool[] = "\\System\\Misc.exe";
// The record of the files patches added; created in the existing "\System" folder.
inline constexpr const char kUnpatchRecord[] = "\\System\\unpatch.ini";
// The upgrade marker: its presence asks for an unattended run. Patch never creates it.
inline constexpr const char kUpgradeMarker[] = "\\Upgrade\\OnUpgrade.ini";
// The log of Patch and the launcher.
inline constexpr const char kPatchLog[] = "\\patchlog.txt";
// The media library folder that joins the machine's search path, and the science image index.
inline constexpr const char kMediaLibraryFolder[] = "\\Lib\\xuggler\\bin";
inline constexpr const char kScienceImages[] = "\\ScienceEditorImages";
// Started without arguments after an unattended upgrade, not waited for.
inline constexpr const char kSuiteMainProgram[] = "\\Tavo_Office.exe";

// The suite's programs that hold the files a patch replaces: while one of them runs, a version
// upgrade does not start.
inline constexpr const char* kSuitePrograms[] = {"Tavo_Office.exe", "Tavo_Convert.exe", "Tavo_Calc.exe",
                                                 "Tavo_Writer.exe", "Tavo_Impress.exe", "Tavo_Pdf.exe"};
// The suite's programs the launcher watches before it unpacks a pack, in the order it looks for
// them: the present ones and the former main program under its long and its short name.
inline constexpr const char* kLauncherWatchedPrograms[] = {"Tavo_Office.exe", "Tavo_Writer.exe", "Tavo_Calc.exe",
                                                           "Tavo_Impress.exe", "Tavo_Pdf.exe", "Tavoffice.exe",
                                                           "TAVOff~1.exe"};
// The suite's quick-start program, which the launcher ends before it asks the user to close the suite.
inline constexpr const char kQuickStartProgram[] = "Tavo_Quick.exe";

// The document programs, which pick up new media and image resources only when restarted.
inline constexpr const char* kDocumentPrograms[] = {"Tavo_Office.exe", "Tavo_Calc.exe", "Tavo_Writer.exe",
                                                    "Tavo_Impress.exe"};
