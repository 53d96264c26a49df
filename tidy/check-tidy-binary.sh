#!/usr/bin/env bash
# Checks the built cleanup library as the target machines and RUNDLL32.exe see it: a 32-bit
# Intel PE image that imports from KERNEL32.dll alone (no runtime DLL that could be missing, and
# no runtime code left to run after the library has unloaded itself) and exports exactly one
# entry, MagicDel, at ordinal 1.
#   check-tidy-binary.sh OBJDUMP FILE
set -u
objdump=$1 file=$2

dump=$("$objdump" -p "$file") || { echo "cannot read $file"; exit 1; }
fail=0

echo "$dump" | grep -q 'file format pei-i386' || { echo "$file: not a PE32 image for Intel 386"; fail=1; }

imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
if [ "$imports" != "kernel32.dll " ]; then
    echo "$file: imports '$imports', not KERNEL32.dll alone"; fail=1
else
    echo "imports KERNEL32.dll alone"
fi

# The export address table's entries ("[   0] +base[   1] 1340 Export RVA") and the name table's
# ("[   0] MagicDel"), each as "ordinal" and "index name".
ordinals=$(echo "$dump" | sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] +base\[ *\([0-9]*\)\].*/\2/p' | tr '\n' ' ')
names=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
        tr '\n' ';')
if [ "$ordinals" != "1 " ] || [ "$names" != "0 MagicDel;" ]; then
    echo "$file: exports ordinals '$ordinals' named '$names', not MagicDel at ordinal 1 alone"; fail=1
else
    echo "exports MagicDel at ordinal 1 alone"
fi

exit $fail
