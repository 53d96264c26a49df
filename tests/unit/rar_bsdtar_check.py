#!/usr/bin/env python3
"""Cross-checks rarpack against an independent RAR reader, Debian's bsdtar (libarchive): it must
list every entry of our archive and extract the tree byte for byte, Chinese names included
(read as GBK with --options hdrcharset=GBK), with the files' modification times.

bsdtar reads the archive from a pipe: given the file, libarchive also asks its zip reader,
which finds the central directory of a jar that ends the archive and, as it bids higher than the
RAR reader, lists the jar instead (the pack's archives end with jars). From a pipe it cannot seek,
so only the RAR reader bids.

A name with a GBK second byte of 0x5C (such as 嘰, 87 5C) is left out: libarchive turns every
0x5C byte of a RAR 4 name into '/' before it converts the name, so it cannot read such a name
(it skips the entry as unreadable). The extractor's own tests under Wine cover those names.

    rar_bsdtar_check.py RARPACK BSDTAR
"""
import io
import os
import subprocess
import sys
import tempfile

# 2005-03-05 13:01:02 UTC; the check runs bsdtar with TZ=UTC, as rarpack writes UTC times.
FIXED_TIME = 1110027662

def small_jar():
    """A real zip (as every jar is), for the last entry of the archive."""
    import zipfile
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as jar:
        jar.writestr(zipfile.ZipInfo("META-INF/MANIFEST.MF", (2005, 3, 5, 13, 1, 2)), "Manifest-Version: 1.0\r\n")
    return data.getvalue()


TREE = {
    "patch.ini": b"[version]\r\nnew_tvo_version=0\r\n",
    "patchlang.zh_CN.ini": "[text]\r\n101=补丁\r\n".encode("gbk"),
    "resource/资源 文件/说明.txt": b"readme",
    "resource/阿.dat": bytes(range(256)) * 40,      # GBK B0 A2: sorts apart from its UTF-8 order
    "resource/HelpFiles/big.jar": bytes((i * 131 >> 7) & 0xFF for i in range(1_200_000)),
    "resource/zero.bin": b"",
    "resource/zz.jar": small_jar(),
}
EMPTY_FOLDERS = ["resource/空 文件夹"]


def make_tree(root):
    for name, data in TREE.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    for name in EMPTY_FOLDERS:
        os.makedirs(os.path.join(root, name), exist_ok=True)
    for folder, dirs, files in os.walk(root):
        for item in dirs + files:
            os.utime(os.path.join(folder, item), (FIXED_TIME, FIXED_TIME))


def tree_of(root):
    """Every file and folder below root: relative name -> bytes (None for a folder), mtime."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for item in dirs:
            path = os.path.join(folder, item)
            found[os.path.relpath(path, root)] = (None, int(os.stat(path).st_mtime))
        for item in files:
            path = os.path.join(folder, item)
            with open(path, "rb") as data:
                found[os.path.relpath(path, root)] = (data.read(), int(os.stat(path).st_mtime))
    return found


def main():
    rarpack, bsdtar = sys.argv[1], sys.argv[2]
    failures = []
    env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="rar_bsdtar_") as scratch:
        source = os.path.join(scratch, "source")
        make_tree(source)
        archive = os.path.join(scratch, "patch.rar")
        subprocess.run([rarpack, archive, source], check=True)

        with open(archive, "rb") as data:
            archive_bytes = data.read()
        listing = subprocess.run([bsdtar, "-tvf", "-", "--options", "hdrcharset=GBK"], env=env, input=archive_bytes,
                                 check=True, capture_output=True).stdout.decode("utf-8")
        expected = tree_of(source)
        for name in expected:
            if not any(line.endswith(" " + name) for line in listing.splitlines()):
                failures.append(f"bsdtar -tvf does not list {name!r}")

        target = os.path.join(scratch, "extracted")
        os.makedirs(target)
        subprocess.run([bsdtar, "-xf", "-", "--options", "hdrcharset=GBK", "-C", target], env=env,
                       input=archive_bytes, check=True)
        got = tree_of(target)
        if sorted(got) != sorted(expected):
            failures.append(f"extracted names {sorted(got)} differ from {sorted(expected)}")
        for name, (data, mtime) in expected.items():
            if name not in got:
                continue
            if got[name][0] != data:
                failures.append(f"{name!r}: extracted bytes differ")
            # Folders get their times from bsdtar only at the end, files right away; DOS times
            # count two-second steps.
            if data is not None and abs(got[name][1] - mtime) > 1:
                failures.append(f"{name!r}: time {got[name][1]} instead of {mtime}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
