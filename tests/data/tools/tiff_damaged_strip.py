# Writes the damaged-strip and damaged-tile TIFF fixtures of tests/data/tiff/ with ImageMagick
# and libtiff's tiffcp and tiffinfo; run it in tests/data/tiff/.
#   python3 ../tools/tiff_damaged_strip.py
# Each picture is written by convert as LZW in strips of 8 rows, with a PNG of the same pixels
# beside it (Pillow must read the two alike); the tiled one is that file again through
# `tiffcp -c lzw -t -w 16 -l 16`. Then 8 bytes in the middle of the third strip (rows 16 to 23)
# or of the fifth tile (columns and rows 16 to 31) become 0xFF, codes that no LZW table holds
# yet, and tiffinfo must report the error.
import os
import struct
import subprocess
import tempfile

from PIL import Image

SOURCE = ["-size", "48x40", "xc:", "-channel", "R", "-fx", "i/w", "-channel", "G", "-fx", "j/h",
          "-channel", "B", "-fx", "(i*j%7)/6", "+channel", "-depth", "8", "-alpha", "off"]
# name: (convert options, tiled, which strip or tile to damage)
PICTURES = {
    "damaged_lzw_rgb": ([], False, 2),
    # Colours of 8 bits, so that the 16-bit colour map and the PNG agree.
    "damaged_lzw_palette": (["-colors", "16", "-depth", "8", "-type", "Palette"], False, 2),
    "damaged_lzw_tile": ([], True, 4),
}


def striles(data, tiled):
    """The (offset, byte count) of every strip or tile of a little-endian TIFF's first
    directory."""
    assert data[:4] == b"II*\0"
    tags = (324, 325) if tiled else (273, 279)
    ifd = struct.unpack_from("<I", data, 4)[0]
    arrays = {}
    for i in range(struct.unpack_from("<H", data, ifd)[0]):
        tag, kind, count, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * i)
        if tag in tags:
            size = {3: 2, 4: 4}[kind]
            where = ifd + 2 + 12 * i + 8 if count * size <= 4 else value
            code = "<%d%s" % (count, "H" if kind == 3 else "I")
            arrays[tag] = struct.unpack_from(code, data, where)
    return list(zip(arrays[tags[0]], arrays[tags[1]]))


for name, (options, tiled, damaged) in PICTURES.items():
    with tempfile.TemporaryDirectory() as work:
        whole = os.path.join(work, "whole.tif")
        subprocess.run(["convert"] + SOURCE + options + ["-compress", "LZW", "-define",
                        "tiff:rows-per-strip=8", whole], check=True)
        subprocess.run(["convert", whole, name + ".png"], check=True)
        if tiled:
            strips = whole
            whole = os.path.join(work, "tiled.tif")
            subprocess.run(["tiffcp", "-c", "lzw", "-t", "-w", "16", "-l", "16", strips, whole],
                           check=True)
        with Image.open(whole) as tiff, Image.open(name + ".png") as png:
            assert list(tiff.convert("RGB").getdata()) == list(png.convert("RGB").getdata())
        data = bytearray(open(whole, "rb").read())
    offset, count = striles(data, tiled)[damaged]
    start = offset + count // 2 - 4
    data[start:start + 8] = b"\xff" * 8
    open(name + ".tif", "wb").write(data)
    report = subprocess.run(["tiffinfo", "-D", name + ".tif"], capture_output=True, text=True)
    assert report.stderr, "libtiff decodes the damaged strip without an error"
    print(name, report.stderr.strip().splitlines()[0])
