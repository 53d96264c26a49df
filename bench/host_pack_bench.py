"""Times rarpack against tar -cf on the build machine: both archive the same folder, in turns,
into the same place; prints the medians and their ratio.

Usage: host_pack_bench.py <rarpack> <folder> <scratch folder> [rounds]"""
import os
import statistics
import subprocess
import sys
import time

rarpack, folder, scratch = sys.argv[1:4]
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
os.makedirs(scratch, exist_ok=True)
commands = {
    "rarpack": [rarpack, os.path.join(scratch, "pack.rar"), folder],
    "tar -cf": ["tar", "-cf", os.path.join(scratch, "pack.tar"), "-C", folder, "."],
}
times = {name: [] for name in commands}
for round_ in range(rounds):
    order = list(commands) if round_ % 2 == 0 else list(reversed(commands))
    for name in order:
        start = time.perf_counter()
        subprocess.run(commands[name], check=True, stdout=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(folder) for f in fs)
ours, peer = statistics.median(times["rarpack"]), statistics.median(times["tar -cf"])
print("sample pack on the host (%.1f MB): rarpack median %.3f s, tar -cf median %.3f s of %d rounds: ratio %.2f"
      % (size / 1048576.0, ours, peer, rounds, ours / peer))
for name in ("pack.rar", "pack.tar"):
    os.remove(os.path.join(scratch, name))
