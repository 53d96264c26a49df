#!/usr/bin/env python3
"""Writes the payload of the help-file resource pack.

    make_payload.py OUTDIR [--scale FRACTION]

The pack installs one folder resource, HelpFiles, into the suite's folder. Below OUTDIR it
writes resource/HelpFiles/HelpFiles/ with ten help collections, each a folder holding a search
index ("deletable", "segments", "<name>.cfs") and the collection's archive "<name>.jar": 40
files, about 100 MB at full size. FRACTION (default 1) shrinks every sized file for quick
builds and tests; 0.02 gives about 2 MB.

The content is stand-in data of the real shape, not real help pages: the .cfs files and the
entries of the .jar files are pseudo-random bytes that no archiver can shrink, so archive and
copy timings see the full size. The jar files are real zip archives with stored entries. Every
byte and every time stamp depends only on the file's name and the scale, so two runs give
identical trees and the archives built from them are identical too.

Prints the total size of the 40 files in bytes.
"""

import argparse
import hashlib
import io
import os
import shutil
import struct
import sys
import zipfile

# The ten collections, in the order the suite lists them.
COLLECTIONS = (
    "HelpFiles", "HelpFiles0", "HelpFiles1", "HelpFiles2", "HelpFilespdf",
    "HelpFilesR", "HelpFilesR0", "HelpFilesR1", "HelpFilesR2", "HelpFilesRpdf",
)

# Sizes at full scale: about 7.5 MB of archive and 2.5 MB of index per collection, varied a
# little between collections so that no two files have the same size.
JAR_BYTES = 7_500_000
CFS_BYTES = 2_500_000

# Every file and folder carries one fixed time stamp (2005-03-05 13:01:00 UTC), and the zip
# entries the same date and time, so archives that record time stamps come out the same too.
STAMP_SECONDS = 1110027660
ZIP_DATE_TIME = (2005, 3, 5, 13, 1, 0)


def pseudo_random(label, size):
    """`size` bytes that depend only on `label`: SHAKE-256 is fixed by its standard, so the bytes
    are the same on every Python version and machine."""
    return hashlib.shake_256(b"tavo-helpfiles:" + label.encode("ascii")).digest(size)


def collection_weight(index):
    """A factor between 0.91 and 1.09 whose mean over the ten collections is 1."""
    return 1.0 + ((index * 7) % 10 - 4.5) / 50.0


def deletable_bytes():
    # The index's list of files waiting for deletion: a count of zero.
    return struct.pack(">i", 0)


def segments_bytes(name, index):
    # The index's segment list: format -1, a version, the name counter and one segment named
    # after the collection with its document count.
    encoded = name.encode("ascii")
    return (struct.pack(">iqii", -1, 1110027660000 + index, 1, 1)
            + bytes([len(encoded)]) + encoded
            + struct.pack(">i", 300 + 17 * index))


def jar_bytes(name, size):
    """A zip archive of about `size` bytes: a manifest and three stored entries of pseudo-random
    data, every header field fixed."""
    manifest = ("Manifest-Version: 1.0\r\n"
                "Created-By: 1.5.0_04 (Sun Microsystems Inc.)\r\n"
                "Implementation-Title: " + name + "\r\n\r\n").encode("ascii")
    overhead = 512  # local and central headers of four entries, and the end record
    data = max(size - len(manifest) - overhead, 3)
    parts = (("pages.dat", data // 2), ("images.dat", data // 3))
    parts += (("links.dat", data - sum(length for _, length in parts)),)

    entries = [("META-INF/MANIFEST.MF", manifest)]
    for entry, length in parts:
        path = "help/" + name + "/" + entry
        entries.append((path, pseudo_random(name + "/" + entry, length)))

    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        for path, content in entries:
            info = zipfile.ZipInfo(path, date_time=ZIP_DATE_TIME)
            info.compress_type = zipfile.ZIP_STORED
            info.create_system = 0  # MS-DOS: the same header on every host
            info.create_version = 20
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            archive.writestr(info, content)
    return buffer.getvalue()


def collection_files(name, index, scale):
    weight = collection_weight(index)
    jar_size = max(int(JAR_BYTES * weight * scale), 1)
    cfs_size = max(int(CFS_BYTES * weight * scale), 1)
    return (
        ("deletable", deletable_bytes()),
        ("segments", segments_bytes(name, index)),
        (name + ".cfs", pseudo_random(name + ".cfs", cfs_size)),
        (name + ".jar", jar_bytes(name, jar_size)),
    )


def write_payload(outdir, scale):
    """Writes the tree below `outdir` and answers the total size of its files. A tree left by an
    earlier run (of any scale) is replaced whole, so no file of another size survives."""
    resource = os.path.join(outdir, "resource")
    top = os.path.join(resource, "HelpFiles")
    if os.path.isdir(top):
        shutil.rmtree(top)
    collections_root = os.path.join(top, "HelpFiles")
    total = 0
    for index, name in enumerate(COLLECTIONS):
        folder = os.path.join(collections_root, name)
        os.makedirs(folder)
        for file_name, content in collection_files(name, index, scale):
            path = os.path.join(folder, file_name)
            with open(path, "wb") as handle:
                handle.write(content)
            os.utime(path, (STAMP_SECONDS, STAMP_SECONDS))
            total += len(content)
        os.utime(folder, (STAMP_SECONDS, STAMP_SECONDS))
    # Folders last: writing into a folder changes its time stamp.
    for folder in (collections_root, top, resource):
        os.utime(folder, (STAMP_SECONDS, STAMP_SECONDS))
    return total


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the help-file pack's payload.")
    parser.add_argument("outdir", help="folder that receives resource/HelpFiles/HelpFiles")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="fraction of the full size (about 100 MB), for example 0.01")
    args = parser.parse_args(argv)
    if not args.scale > 0:
        parser.error("--scale must be greater than 0")
    print(write_payload(args.outdir, args.scale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
