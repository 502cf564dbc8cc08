# Writes the damaged-strip TIFF fixtures of tests/data/tiff/ with ImageMagick and libtiff's
# tiffinfo; run it in tests/data/tiff/.
#   python3 ../tools/tiff_damaged_strip.py
# Each picture is written by convert as LZW in strips of 8 rows, with a PNG of the same pixels
# beside it (Pillow must read the two alike); then 8 bytes in the middle of its third strip
# (rows 16 to 23) become 0xFF, codes that no LZW table holds yet, and tiffinfo must report the
# error.
import os
import struct
import subprocess
import tempfile

from PIL import Image

SOURCE = ["-size", "48x40", "xc:", "-channel", "R", "-fx", "i/w", "-channel", "G", "-fx", "j/h",
          "-channel", "B", "-fx", "(i*j%7)/6", "+channel", "-depth", "8", "-alpha", "off"]
PICTURES = {
    "damaged_lzw_rgb": [],
    # Colours of 8 bits, so that the 16-bit colour map and the PNG agree.
    "damaged_lzw_palette": ["-colors", "16", "-depth", "8", "-type", "Palette"],
}
DAMAGED_STRIP = 2


def strips(data):
    """The (offset, byte count) of every strip of a little-endian TIFF's first directory."""
    assert data[:4] == b"II*\0"
    ifd = struct.unpack_from("<I", data, 4)[0]
    arrays = {}
    for i in range(struct.unpack_from("<H", data, ifd)[0]):
        tag, kind, count, value = struct.unpack_from("<HHII", data, ifd + 2 + 12 * i)
        if tag in (273, 279):
            size = {3: 2, 4: 4}[kind]
            where = ifd + 2 + 12 * i + 8 if count * size <= 4 else value
            code = "<%d%s" % (count, "H" if kind == 3 else "I")
            arrays[tag] = struct.unpack_from(code, data, where)
    return list(zip(arrays[273], arrays[279]))


for name, options in PICTURES.items():
    with tempfile.TemporaryDirectory() as work:
        whole = os.path.join(work, "whole.tif")
        subprocess.run(["convert"] + SOURCE + options + ["-compress", "LZW", "-define",
                        "tiff:rows-per-strip=8", whole], check=True)
        subprocess.run(["convert", whole, name + ".png"], check=True)
        with Image.open(whole) as tiff, Image.open(name + ".png") as png:
            assert list(tiff.convert("RGB").getdata()) == list(png.convert("RGB").getdata())
        data = bytearray(open(whole, "rb").read())
    offset, count = strips(data)[DAMAGED_STRIP]
    start = offset + count // 2 - 4
    data[start:start + 8] = b"\xff" * 8
    open(name + ".tif", "wb").write(data)
    report = subprocess.run(["tiffinfo", "-D", name + ".tif"], capture_output=True, text=True)
    assert report.stderr, "libtiff decodes the damaged strip without an error"
    print(name, report.stderr.strip().splitlines()[0])
