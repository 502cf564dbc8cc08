"""The pictures that bench_ops writes for the peers, read back from its raw file.

The raw file holds 6000 x 4000 pixels of B, G, R, A bytes for each scene in turn: the photo-like
picture, whose rows keep their plain names, then the gradient, whose rows end in /gradient.
"""
import argparse
import sys

import numpy as np

WIDTH, HEIGHT = 6000, 4000
SUFFIXES = ("", "/gradient")


def load(raw):
    """[(suffix, bgra)] for each scene, bgra of shape (HEIGHT, WIDTH, 4)."""
    pixels = np.fromfile(raw, np.uint8)
    size = WIDTH * HEIGHT * 4
    if pixels.size != size * len(SUFFIXES):
        sys.exit(f"{raw}: expected {size * len(SUFFIXES)} bytes, found {pixels.size}")
    return [(suffix, pixels[i * size:(i + 1) * size].reshape(HEIGHT, WIDTH, 4))
            for i, suffix in enumerate(SUFFIXES)]


def offset(suffix):
    """The scene's first byte in the raw file."""
    return SUFFIXES.index(suffix) * WIDTH * HEIGHT * 4


def arguments(threads=0, description=None):
    """The peers' command line: RAW [--rounds N] [--threads T]."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("raw")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--threads", type=int, default=threads)
    return parser.parse_args()
