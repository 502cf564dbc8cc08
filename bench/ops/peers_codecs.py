#!/usr/bin/python3
"""OpenEXR, LibRaw and TurboJPEG doing the work of bench_ops' codec rows on the same files.

The libraries are called from bench_ops_peer_codecs, a small program built beside bench_ops
(none of them has a Python binding on Debian), each with its own threads.

usage: peers_codecs.py RAW [--rounds N] [--threads T]
RAW is the picture bench_ops wrote (PICTA_BENCH_RAW), with RAW.exr and RAW.dng beside it.
Prints one line per row: <benchmark name> <peer name> <median ms>.
"""
import argparse
import os
import subprocess
import sys

PROGRAM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build-bench",
                       "bench", "bench_ops_peer_codecs")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("raw")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--threads", type=int, default=0)
    args = parser.parse_args()
    threads = args.threads if args.threads > 0 else len(os.sched_getaffinity(0))
    if not os.path.exists(PROGRAM):
        sys.exit(f"peers_codecs.py: {PROGRAM} is not built (scripts/bench ops builds it)")
    sys.exit(subprocess.run([PROGRAM, args.raw, str(args.rounds), str(threads)]).returncode)


main()
