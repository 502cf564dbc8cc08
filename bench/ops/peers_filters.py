#!/usr/bin/env python3
"""OpenCV doing the work of the filter benchmarks on the same pixels.

Usage: peers_filters.py <raw file> [--rounds N] [--threads T]
The raw file holds the scenes' pictures as bench_ops writes them when PICTA_BENCH_RAW names a
path (scenes.py). Prints one line per row: <benchmark name> <peer name> <median ms>,
timed inside this process, each result made afresh.
"""
import statistics
import time

import cv2
import numpy as np

import scenes

THREADS = 15


def tent(smooth_ratio):
    """The radial tent of Smooth, normalised: weight 1 - r/R, faded by R - r on its last pixel."""
    d = 2.0 * smooth_ratio
    radius = d + 1.0
    k = int(np.ceil(d))
    kernel = np.zeros((2 * k + 1, 2 * k + 1), np.float32)
    for dy in range(-k, k + 1):
        for dx in range(-k, k + 1):
            r = float(np.hypot(dx, dy))
            if r == 0:
                w = 1.0
            elif r >= radius:
                w = 0.0
            else:
                w = 1.0 - r / radius
                if radius - r < 1.0:
                    w *= radius - r
            kernel[dy + k, dx + k] = w
    return kernel / kernel.sum()


def main():
    args = scenes.arguments(THREADS, __doc__)
    rounds = args.rounds
    cv2.setNumThreads(args.threads)
    tent1, tent25 = tent(1.0), tent(2.5)
    rows = []
    for suffix, bgra in scenes.load(args.raw):
        # bilateralFilter takes one or three channels only.
        bgr = np.ascontiguousarray(bgra[:, :, :3])
        rows += [(name + suffix, peer, work) for name, peer, work in [
            ("BM_Blur/5", "opencv-blur", lambda bgra=bgra: cv2.blur(bgra, (5, 5))),
            ("BM_Blur/11", "opencv-blur", lambda bgra=bgra: cv2.blur(bgra, (11, 11))),
            ("BM_Smooth/1", "opencv-filter2D", lambda bgra=bgra: cv2.filter2D(bgra, -1, tent1)),
            ("BM_Smooth/2.5", "opencv-filter2D",
             lambda bgra=bgra: cv2.filter2D(bgra, -1, tent25)),
            ("BM_SmoothEdges/1", "opencv-bilateralFilter",
             lambda bgr=bgr: cv2.bilateralFilter(bgr, 5, 64, 2)),
            ("BM_ReduceNoise/3", "opencv-medianBlur", lambda bgra=bgra: cv2.medianBlur(bgra, 3)),
            ("BM_ReduceNoise/5", "opencv-medianBlur", lambda bgra=bgra: cv2.medianBlur(bgra, 5)),
        ]]
    for name, peer, work in rows:
        work()  # warm-up
        times = []
        for _ in range(rounds):
            start = time.perf_counter()
            work()
            times.append((time.perf_counter() - start) * 1000.0)
        print(f"{name} {peer} {statistics.median(times):.1f}", flush=True)


if __name__ == "__main__":
    main()
