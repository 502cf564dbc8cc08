# Writes the TIFF fixtures of tests/data/tiff/ with Pillow and the libtiff tools (tiffset,
# tiffcp, raw2tiff from libtiff-tools); run it in tests/data/tiff/.
#   python3 tiff_fixtures.py
# Each file is read back with Pillow where Pillow can, so that the pictures the tests expect are
# the ones an independent reader sees.
import struct
import subprocess

from PIL import Image

# The source.png formula (tests/data/README.md) over 5 x 3 pixels.
W, H = 5, 3
PICTURE = [(40 * x % 256, 60 * y % 256, (13 * x * y + 7) % 256) for y in range(H) for x in range(W)]

# Colour under low and zero alpha, which premultiplication would lose.
ALPHA_PIXELS = [(18, 19, 21, 2), (200, 100, 50, 0), (255, 0, 0, 255), (0, 255, 0, 128),
                (1, 2, 3, 1), (250, 251, 252, 254), (0, 0, 0, 0), (128, 64, 32, 77)]

# 16-bit samples whose rounding to 8 bits differs from their high byte in most places.
SAMPLES16 = [(0x12FF, 0x1380, 0x157F, 0x0280), (0xC8C8, 0x6464, 0x3232, 0x0000),
             (0xFFFF, 0x0000, 0x007F, 0xFFFF), (0x0080, 0xFF7F, 0x00FF, 0x8080),
             (0x0101, 0x0202, 0x0303, 0x0180), (0xFA7F, 0xFB80, 0xFC00, 0xFE00),
             (0x0000, 0x0000, 0x0000, 0x0000), (0x8000, 0x4000, 0x2000, 0x4D4D)]


def run(*args):
    subprocess.run(args, check=True)


def expect_pillow(path, mode, pixels):
    got = list(Image.open(path).convert(mode).getdata())
    assert got == pixels, (path, got)


def orientations():
    picture = Image.new('RGB', (W, H))
    picture.putdata(PICTURE)
    picture.save('orientation_1.tif', compression=None)
    expect_pillow('orientation_1.tif', 'RGB', PICTURE)
    for n in range(2, 9):
        name = 'orientation_%d.tif' % n
        picture.save(name, compression=None)
        run('tiffset', '-s', '274', str(n), name)
    # A palette picture goes through the library's RGBA reader rather than the sample reader.
    palette = Image.new('P', (W, H))
    palette.putpalette([c for colour in PICTURE for c in colour])
    palette.putdata(list(range(W * H)))
    for n in (1, 5, 7):
        name = 'palette_orientation_%d.tif' % n
        palette.save(name, compression=None)
        if n != 1:
            run('tiffset', '-s', '274', str(n), name)
    expect_pillow('palette_orientation_1.tif', 'RGB', PICTURE)


def alpha():
    rgba = Image.new('RGBA', (4, 2))
    rgba.putdata(ALPHA_PIXELS)
    rgba.save('rgba8_lzw.tif', compression='tiff_lzw')
    expect_pillow('rgba8_lzw.tif', 'RGBA', ALPHA_PIXELS)
    run('tiffcp', '-c', 'zip:2', '-t', '-w', '16', '-l', '16', 'rgba8_lzw.tif',
        'rgba8_tiled_deflate.tif')
    expect_pillow('rgba8_tiled_deflate.tif', 'RGBA', ALPHA_PIXELS)
    grey = Image.new('LA', (4, 2))
    grey.putdata([(r, a) for r, _, _, a in ALPHA_PIXELS])
    grey.save('grey_alpha8_packbits.tif', compression='packbits')
    expect_pillow('grey_alpha8_packbits.tif', 'LA', [(r, a) for r, _, _, a in ALPHA_PIXELS])

    with open('rgba16.raw', 'wb') as raw:
        raw.write(b''.join(struct.pack('<4H', *p) for p in SAMPLES16))
    run('raw2tiff', '-w', '4', '-l', '2', '-b', '4', '-d', 'short', '-p', 'rgb', '-c', 'lzw',
        'rgba16.raw', 'rgba16_lzw.tif')
    run('tiffset', '-s', '338', '1', '2', 'rgba16_lzw.tif')
    with open('grey16.raw', 'wb') as raw:
        raw.write(b''.join(struct.pack('<H', p[0]) for p in SAMPLES16))
    run('raw2tiff', '-w', '4', '-l', '2', '-d', 'short', '-p', 'minisblack', 'grey16.raw',
        'grey16.tif')
    expect_pillow('grey16.tif', 'I', [p[0] for p in SAMPLES16])
    run('rm', 'rgba16.raw', 'grey16.raw')


orientations()
alpha()
