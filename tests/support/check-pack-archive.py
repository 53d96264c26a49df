"""Checks a pack's archive as the pack build made it, read by another reader (Debian's bsdtar):
every entry of the pack folder is in it once, with its bytes, Patch.exe and the texts at its root,
and nothing else.

Usage: check-pack-archive.py <archive> <pack folder> [entries]
With `entries`, the archive must hold exactly that many entries (files and folders)."""
import filecmp
import os
import subprocess
import sys
import tempfile

archive, stage = sys.argv[1], sys.argv[2]
expected_entries = int(sys.argv[3]) if len(sys.argv) > 3 else None
failures = []

# bsdtar reads the archive from a pipe: given a file it can seek in, it looks for a zip directory
# at the end first, finds the last jar's and reads the archive as that jar.
with open(archive, "rb") as source:
    archive_bytes = source.read()


def bsdtar(*arguments, **options):
    return subprocess.run(["bsdtar", *arguments, "-f", "-", "--options", "hdrcharset=GBK"], input=archive_bytes,
                          check=True, **options)


listing = bsdtar("-t", capture_output=True).stdout.decode("utf-8").splitlines()
names = [name.replace("\\", "/").rstrip("/") for name in listing]
if len(names) != len(set(names)):
    failures.append("an entry is in the archive twice")
if expected_entries is not None and len(names) != expected_entries:
    failures.append("%d entries, %d expected" % (len(names), expected_entries))

present = set()
for folder, subfolders, files in os.walk(stage):
    for name in subfolders + files:
        present.add(os.path.relpath(os.path.join(folder, name), stage))
if set(names) != present:
    failures.append("entries not in the pack folder: %s; pack folder entries not archived: %s"
                    % (sorted(set(names) - present)[:5], sorted(present - set(names))[:5]))
for root_entry in ("Patch.exe", "patch.ini", "patchlang.zh_CN.ini", "resource"):
    if root_entry not in names:
        failures.append("no %s at the archive's root" % root_entry)

with tempfile.TemporaryDirectory() as out:
    bsdtar("-x", "-C", out)
    for entry in sorted(present):
        ours, theirs = os.path.join(stage, entry), os.path.join(out, entry)
        if os.path.isdir(ours):
            if not os.path.isdir(theirs):
                failures.append("folder %s not extracted" % entry)
        elif not os.path.isfile(theirs) or not filecmp.cmp(ours, theirs, shallow=False):
            failures.append("file %s not extracted byte for byte" % entry)

for failure in failures:
    print("check-pack-archive: " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
