#pragma once
// Where the Java runtime of a patch run is found: the suite's own "\Jre" when it has one, else
// the machine-wide runtime registered for Java 1.4.2_04 when the descriptor asks for exactly that
// version, else none ("0").

// HKEY_LOCAL_MACHINE key of the registered runtimes; the version is appended to it.
inline constexpr const char kJavaRuntimeKey[] = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\";
inline constexpr const char kJavaHomeRegistryValue[] = "JavaHome";
// The one version for which a machine-wide runtime is looked up.
inline constexpr const char kRegisteredJavaVersion[] = "1.4.2_04";
