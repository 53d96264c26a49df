"""Writes the small-file case of the extractor's benchmark below the folder given: 100 folders
d000 .. d099 of 100 files f000.bin .. f099.bin of 10 KB each, the same bytes in every build."""
import os
import random
import sys

root = sys.argv[1]
r = random.Random(10000)
for folder in range(100):
    path = os.path.join(root, "d%03d" % folder)
    os.makedirs(path, exist_ok=True)
    for file in range(100):
        with open(os.path.join(path, "f%03d.bin" % file), "wb") as out:
            out.write(r.randbytes(10 * 1024))
