#!/usr/bin/env python3
"""Checks the help-file pack's payload generator:

    check-sample-payload.py GENERATOR [SCALE]

Runs GENERATOR twice at SCALE (default 0.01) into two new temporary folders and fails unless
both trees are identical (names, bytes, time stamps) and have the shape the pack's archive
carries: resource, resource/HelpFiles, resource/HelpFiles/HelpFiles, ten collection folders and
four files in each (53 entries), jar files that are valid zip archives of stored entries, index
and archive data that does not compress, sizes that follow the scale, and a printed total that
is the sum of the file sizes.
"""

import io
import os
import subprocess
import sys
import tempfile
import zipfile
import zlib

COLLECTIONS = {
    "HelpFiles", "HelpFiles0", "HelpFiles1", "HelpFiles2", "HelpFilespdf",
    "HelpFilesR", "HelpFilesR0", "HelpFilesR1", "HelpFilesR2", "HelpFilesRpdf",
}
FULL_SIZE = 100_000_000  # the pack's payload at scale 1, about 100 MB

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def generate(generator, outdir, scale):
    result = subprocess.run([sys.executable, generator, outdir, "--scale", str(scale)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("generator failed: " + result.stderr)
    return int(result.stdout.strip())


def tree(root):
    """Every entry below root: relative path -> (is folder, bytes or None, mtime)."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            is_folder = os.path.isdir(path)
            content = None
            if not is_folder:
                with open(path, "rb") as handle:
                    content = handle.read()
            entries[relative] = (is_folder, content, os.stat(path).st_mtime_ns)
    return entries


def check_shape(entries, printed_total, scale):
    base = "resource/HelpFiles/HelpFiles"
    folders = {path for path, (is_folder, _, _) in entries.items() if is_folder}
    files = {path for path, (is_folder, _, _) in entries.items() if not is_folder}
    expected_folders = {"resource", "resource/HelpFiles", base}
    expected_folders |= {base + "/" + name for name in COLLECTIONS}
    expected_files = set()
    for name in COLLECTIONS:
        for file_name in ("deletable", "segments", name + ".cfs", name + ".jar"):
            expected_files.add(base + "/" + name + "/" + file_name)
    check(folders == expected_folders, "folders differ: %s" % sorted(folders ^ expected_folders))
    check(files == expected_files, "files differ: %s" % sorted(files ^ expected_files))
    check(len(entries) == 53, "%d entries instead of 53" % len(entries))

    total = sum(len(content) for _, content, _ in entries.values() if content is not None)
    check(total == printed_total, "printed total %d, files hold %d" % (printed_total, total))
    expected = FULL_SIZE * scale
    check(0.95 * expected <= total <= 1.05 * expected,
          "total %d bytes at scale %s, expected about %d" % (total, scale, expected))

    sizes = set()
    for name in COLLECTIONS:
        folder = base + "/" + name + "/"
        for file_name in (name + ".cfs", name + ".jar"):
            content = entries.get(folder + file_name, (False, b"", 0))[1] or b""
            sizes.add((file_name[-4:], len(content)))
            # Stand-in data that shrinks would make archive sizes and copy timings lie.
            packed = len(zlib.compress(content, 9))
            check(packed >= 0.98 * len(content), "%s compresses to %d of %d bytes"
                  % (file_name, packed, len(content)))
        jar_path = folder + name + ".jar"
        if jar_path in entries:
            check_jar(jar_path, entries[jar_path][1])
    check(len(sizes) == 2 * len(COLLECTIONS), "collections share file sizes: %s" % sorted(sizes))
    cfs = [entries[base + "/" + n + "/" + n + ".cfs"][1] for n in COLLECTIONS
           if base + "/" + n + "/" + n + ".cfs" in entries]
    check(len({c[:64] for c in cfs}) == len(cfs), "collections share index content")


def check_jar(path, content):
    try:
        with zipfile.ZipFile(io.BytesIO(content)) as archive:
            check(archive.testzip() is None, path + ": an entry fails its CRC")
            infos = archive.infolist()
            check(len(infos) >= 2, path + ": fewer than two entries")
            check(infos and infos[0].filename == "META-INF/MANIFEST.MF",
                  path + ": the manifest is not the first entry")
            for info in infos:
                check(info.compress_type == zipfile.ZIP_STORED,
                      "%s: %s is not stored" % (path, info.filename))
    except zipfile.BadZipFile as error:
        check(False, "%s is no zip archive: %s" % (path, error))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    generator = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) == 3 else 0.01
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        first_total = generate(generator, first, scale)
        # A leftover of another scale in the second folder must not survive the run.
        generate(generator, second, scale * 2)
        stray = os.path.join(second, "resource", "HelpFiles", "HelpFiles", "HelpFiles", "stray")
        open(stray, "wb").close()
        second_total = generate(generator, second, scale)
        check(first_total == second_total, "totals differ: %d, %d" % (first_total, second_total))
        a, b = tree(first), tree(second)
        for path in sorted(set(a) | set(b)):
            if a.get(path) != b.get(path):
                check(False, "runs differ at " + path)
        check_shape(a, first_total, scale)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("payload generator: identical runs, 53 entries, scale %s" % scale)
    return 0


if __name__ == "__main__":
    sys.exit(main())
