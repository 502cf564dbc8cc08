#!/usr/bin/python3
"""OpenCV and libvips doing the work of bench_ops' rows on the same pixels.

OpenCV is timed inside this process. libvips runs as the vips tool on .v files in memory
(/dev/shm), and its time is the command's less that of a baseline run just before it that
reads the same input and writes a result of the same size.

usage: peers_ops.py RAW [--rounds N] [--threads T]
RAW holds the scenes' pictures as bench_ops wrote them (PICTA_BENCH_RAW; scenes.py), with the
photo's RAW.jpg and RAW.png beside it. Prints one line per row: <benchmark name> <peer name> <median ms>.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import cv2
import numpy as np

import scenes
from scenes import HEIGHT, WIDTH


def scene_rows(bgra):
    """The rows that run on each scene's picture, without the scene's suffix."""
    bgr = cv2.cvtColor(bgra, cv2.COLOR_BGRA2BGR)

    # Brightness x1.23 then contrast x1.30 around mid grey, as one linear map of the bytes.
    gain = 1.2311444 * 1.2968396
    offset = 127.5 * (1.0 - 1.2968396)
    ramp = np.arange(256, dtype=np.float64) / 255.0
    gamma = np.clip(np.power(ramp, 1.0 / 1.5) * 255.0, 0, 255).astype(np.uint8)
    curve = np.interp(ramp, [0, 0.25, 0.5, 0.75, 1], [0, 0.18, 0.5, 0.82, 1])
    curve = np.clip(curve * 255.0, 0, 255).astype(np.uint8)

    def hue_saturation():
        hsv = cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV)
        h, s, v = cv2.split(hsv)
        h = cv2.add(h, 9)  # 18 degrees in OpenCV's half-degree hue
        s = cv2.convertScaleAbs(s, alpha=1.3)
        return cv2.cvtColor(cv2.merge((h, s, v)), cv2.COLOR_HSV2BGR)

    def histogram():
        grey = cv2.cvtColor(bgra, cv2.COLOR_BGRA2GRAY)
        return cv2.calcHist([grey], [0], None, [256], [0, 256])

    def equalise():
        ycc = cv2.cvtColor(bgr, cv2.COLOR_BGR2YCrCb)
        y, cr, cb = cv2.split(ycc)
        return cv2.cvtColor(cv2.merge((cv2.equalizeHist(y), cr, cb)), cv2.COLOR_YCrCb2BGR)

    return [
        ("BM_BrightnessContrast/x1.23", lambda: cv2.convertScaleAbs(bgra, alpha=gain, beta=offset)),
        ("BM_HueSaturation/18_x1.3", hue_saturation),
        ("BM_Curves/rgb", lambda: cv2.LUT(bgra, curve)),
        ("BM_Gamma/1.5", lambda: cv2.LUT(bgra, gamma)),
        ("BM_Histogram/luminance", histogram),
        ("BM_Equalise/luminance", equalise),
        ("BM_Convert/32to24", lambda: cv2.cvtColor(bgra, cv2.COLOR_BGRA2BGR)),
        ("BM_Convert/24to32", lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2BGRA)),
        ("BM_Convert/32to1555", lambda: cv2.cvtColor(bgra, cv2.COLOR_BGRA2BGR555)),
        ("BM_Resize/half",
         lambda: cv2.resize(bgra, (WIDTH // 2, HEIGHT // 2), interpolation=cv2.INTER_AREA)),
        ("BM_Crop/4000x2000", lambda: bgra[1000:3000, 1000:5000].copy()),
    ]


def main():
    args = scenes.arguments()
    if args.threads > 0:
        cv2.setNumThreads(args.threads)
    rows = []
    for suffix, bgra in scenes.load(args.raw):
        rows += [(name + suffix, work) for name, work in scene_rows(bgra)]
    rows += [
        ("BM_JpegDecode/q90", lambda: cv2.imread(args.raw + ".jpg", cv2.IMREAD_UNCHANGED)),
        ("BM_PngDecode/rgba", lambda: cv2.imread(args.raw + ".png", cv2.IMREAD_UNCHANGED)),
    ]
    for name, work in rows:
        if work() is None:
            print(f"peers_ops.py: {name} failed", file=sys.stderr)
            continue
        times = []
        for _ in range(args.rounds):
            start = time.perf_counter()
            work()
            times.append((time.perf_counter() - start) * 1000.0)
        print(f"{name} OpenCV {statistics.median(times):.3f}", flush=True)
    print(f"BM_JpegLoadPeak/MB OpenCV {jpeg_load_peak(args.raw + '.jpg'):.3f}", flush=True)
    if shutil.which("vips"):
        run_vips(args)


def jpeg_load_peak(file):
    """The peak memory, in MB, that cv2.imread of file adds to a fresh process."""
    # The child's own high-water mark: ru_maxrss would count this process's memory too.
    def peak(load):
        code = ("import sys, cv2\n"
                f"{'cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)' if load else ''}\n"
                "print([l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM')][0])")
        done = subprocess.run([sys.executable, "-c", code, file], capture_output=True, text=True,
                              check=True)
        return int(done.stdout.strip())
    return (peak(True) - peak(False)) * 1024 / 1e6


# Each row: the vips command (in.v to out.v), or a list of them timed together, the size of
# its result, and a baseline that reads what the command reads (by default a region of the
# result's size) and writes that size.
VIPS_ROWS = [
    # The space keeps vips from reading the negative offsets as an option.
    ("BM_BrightnessContrast/x1.23",
     "linear in.v out.v '1.597 1.597 1.597 1' ' -37.85 -37.85 -37.85 0' --uchar", WIDTH, HEIGHT),
    # Hue +18 degrees and chroma x1.3 in LCh floats, as picta turns hue and scales chroma in
    # L*a*b*.
    ("BM_HueSaturation/18_x1.3",
     ["colourspace in.v lch.v lch --source-space srgb",
      "linear lch.v turned.v '1 1.3 1 1' '0 0 18 0'",
      "colourspace turned.v out.v srgb"], WIDTH, HEIGHT),
    ("BM_Gamma/1.5", "gamma in.v out.v --exponent 1.5", WIDTH, HEIGHT),
    ("BM_Histogram/luminance", "hist_find in.v out.v --band 1", 256, 1),
    ("BM_Equalise/luminance", "hist_equal in.v out.v", WIDTH, HEIGHT),
    ("BM_Convert/32to24", "extract_band in.v out.v 0 --n 3", WIDTH, HEIGHT),
    ("BM_Resize/half", "shrink in.v out.v 2 2", WIDTH // 2, HEIGHT // 2, "subsample in.v out.v 2 2"),
    ("BM_Crop/4000x2000", "crop in.v out.v 1000 1000 4000 2000", 4000, 2000),
]


def run_vips(args):
    folder = tempfile.mkdtemp(prefix="picta-peers-vips-", dir=os.path.dirname(args.raw))
    env = dict(os.environ)
    if args.threads > 0:
        env["VIPS_CONCURRENCY"] = str(args.threads)

    def vips(command):
        if isinstance(command, list):
            steps = [vips(step) for step in command]
            return None if None in steps else sum(steps)
        start = time.perf_counter()
        done = subprocess.run(f"vips {command}", shell=True, cwd=folder, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return (time.perf_counter() - start) * 1000.0 if done.returncode == 0 else None

    try:
        for suffix in scenes.SUFFIXES:
            load = f"rawload '{args.raw}' in.v {WIDTH} {HEIGHT} 4 --offset {scenes.offset(suffix)}"
            if vips(load) is None:
                print("peers_ops.py: vips could not load the picture", file=sys.stderr)
                return
            run_vips_rows(vips, suffix, args.rounds)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_vips_rows(vips, suffix, rounds):
    """Times VIPS_ROWS on in.v, the picture of the scene with that suffix."""
    for name, command, width, height, *baseline in VIPS_ROWS:
        base_command = baseline[0] if baseline else f"embed in.v out.v 0 0 {width} {height}"
        times = []
        for _ in range(rounds):
            base = vips(base_command)
            work = vips(command)
            if base is None or work is None:
                break
            times.append(max(work - base, 0.0))
        if len(times) == rounds:
            print(f"{name}{suffix} libvips {statistics.median(times):.3f}", flush=True)


if __name__ == "__main__":
    main()
