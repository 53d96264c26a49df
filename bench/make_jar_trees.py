"""Writes the file trees of the jar benchmark's two jars below the folder given.

suite/: the suite's main jar, about 10 MB: a core package no patch touches and older forms of the
three packages. patch/: the patch jar, about 10 MB: the three packages, one with a blank in its
name. Media that do not compress make the sizes what the jar tool moves; the bytes are the same
in every build.
"""
import os
import random
import sys

root = sys.argv[1]
r = random.Random(2005)


def put(tree, package, files, size, owner):
    folder = os.path.join(root, tree, package)
    os.makedirs(folder, exist_ok=True)
    for i in range(files):
        with open(os.path.join(folder, "part%02d.bin" % i), "wb") as media:
            media.write(r.randbytes(size))
        with open(os.path.join(folder, "Part%02d.class" % i), "w") as text:
            text.write(owner * 200)


for package in ("com/tavo/core", "com/tavo/editor", "com/tavo/sheet"):
    put("suite", package, 12, 262144, "suite 6.1.0305 ")
put("suite", "help viewer", 4, 131072, "suite 6.1.0305 ")
for package in ("com/tavo/editor", "com/tavo/sheet", "help viewer"):
    put("patch", package, 13, 262144, "patch 6.1.0400 ")
