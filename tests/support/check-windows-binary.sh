#!/usr/bin/env bash
# Checks that a built program is what the target machines can run alone from a temporary
# folder: a 32-bit Intel PE image of the expected subsystem that imports system DLLs only
# (no MinGW runtime, libstdc++ or winpthread DLL beside it).
#   check-windows-binary.sh OBJDUMP FILE gui|console|dll
set -u
objdump=$1 file=$2 kind=$3

dump=$("$objdump" -p "$file") || { echo "cannot read $file"; exit 1; }
fail=0

echo "$dump" | grep -q 'file format pei-i386' || { echo "$file: not a PE32 image for Intel 386"; fail=1; }

case "$kind" in
    gui) want='(Windows GUI)' ;;
    console) want='(Windows CUI)' ;;
    dll) want='' ;;
    *) echo "unknown kind $kind"; exit 2 ;;
esac
if [ -n "$want" ] && ! echo "$dump" | grep -q "^Subsystem.*$want"; then
    echo "$file: subsystem is not $want"; fail=1
fi

# The DLLs every supported Windows ships in its system folder.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|ole32|oleaut32|shlwapi|version|ws2_32|wsock32|psapi|msvcrt|imm32|winmm|uxtheme|msimg32)\.dll$'
while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    if ! echo "$lower" | grep -Eq "$allowed"; then
        echo "$file: imports $dll, which is not a system DLL"; fail=1
    else
        echo "imports $dll"
    fi
done < <(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')

# Calls that Windows XP, the oldest system the programs run on, does not have: a program that
# imports one does not start there.
for call in GetTickCount64 InitializeConditionVariable InitializeSRWLock GetFileInformationByHandleEx \
        CreateSymbolicLinkA CreateSymbolicLinkW SetDefaultDllDirectories; do
    if echo "$dump" | grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$call\$"; then
        echo "$file: imports $call, which Windows XP does not have"; fail=1
    fi
done

exit $fail
