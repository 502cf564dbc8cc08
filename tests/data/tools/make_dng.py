# Writes the small DNG files of tests/data/raw/: a 16-bit RGGB mosaic of 32 x 24 pixels (a
# colour gradient, 12-bit data) with camera tags, optionally an embedded preview.
#   python3 make_dng.py OUT [--orientation N] [--date "YYYY:MM:DD HH:MM:SS"]
#                           [--jpeg-preview FILE.jpg] [--rgb-preview]
#                           [--default-scale H/V] [--monochrome | --four-colour] [--size WxH]
#                           [--eight-bit] [--no-exif]
# and, for malformed files: --declared-size WxH (the raw directory claims that size over the
# same data), --raw-past-end and --preview-past-end (the strip offset points past the end).
import argparse
import struct

BYTE, ASCII, SHORT, LONG, RATIONAL, SRATIONAL = 1, 2, 3, 4, 5, 10
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, SRATIONAL: 8}


def pack_values(kind, values):
    if kind == ASCII:
        return values.encode('ascii') + b'\0'
    if kind == BYTE:
        return bytes(values)
    if kind == SHORT:
        return struct.pack('<%dH' % len(values), *values)
    if kind == LONG:
        return struct.pack('<%dI' % len(values), *values)
    code = '<%dI' if kind == RATIONAL else '<%di'
    flat = [part for pair in values for part in pair]
    return struct.pack(code % len(flat), *flat)


class Writer:
    """Lays out IFDs and data blocks one after the other; offsets are patched at the end."""

    def __init__(self):
        self.out = bytearray(b'II*\0\0\0\0\0')

    def align(self):
        if len(self.out) % 2:
            self.out += b'\0'

    def block(self, data):
        self.align()
        at = len(self.out)
        self.out += data
        return at

    def ifd(self, entries, next_ifd=0):
        """entries: (tag, type, values); values may be a callable of nothing giving an offset."""
        entries = sorted(entries)
        self.align()
        start = len(self.out)
        table_size = 2 + 12 * len(entries) + 4
        self.out += b'\0' * table_size
        rows = []
        for tag, kind, values in entries:
            data = pack_values(kind, values)
            count = len(data) // SIZES[kind]
            if len(data) <= 4:
                field = data.ljust(4, b'\0')
            else:
                field = struct.pack('<I', self.block(data))
            rows.append(struct.pack('<HHI', tag, kind, count) + field)
        table = struct.pack('<H', len(entries)) + b''.join(rows) + struct.pack('<I', next_ifd)
        self.out[start:start + table_size] = table
        return start

    def patch_long(self, ifd_at, tag, value):
        count = struct.unpack('<H', self.out[ifd_at:ifd_at + 2])[0]
        for i in range(count):
            at = ifd_at + 2 + 12 * i
            if struct.unpack('<H', self.out[at:at + 2])[0] == tag:
                self.out[at + 8:at + 12] = struct.pack('<I', value)
                return
        raise KeyError(tag)


def mosaic(width, height, monochrome=False, eight_bit=False):
    # RGGB: red on even rows and columns, blue on odd rows and columns; one grey gradient when
    # monochrome.
    values = []
    for y in range(height):
        for x in range(width):
            colour = 0 if monochrome else (y % 2) + (x % 2)
            if colour == 0:
                v = 300 + 3500 * x // (width - 1)
            elif colour == 1:
                v = 300 + 2000 * y // (height - 1)
            else:
                v = 3800 - 3400 * x // (width - 1)
            values.append(v)
    if eight_bit:
        return bytes(v >> 4 for v in values)
    return struct.pack('<%dH' % len(values), *values)


def rgb_preview(width, height):
    # The 7 x 5 picture's formula (tests/data/README.md), over the preview's size.
    return bytes(c for y in range(height) for x in range(width)
                 for c in (40 * x % 256, 60 * y % 256, (13 * x * y + 7) % 256))


def main():
    p = argparse.ArgumentParser()
    p.add_argument('out')
    p.add_argument('--orientation', type=int, default=1)
    p.add_argument('--date')
    p.add_argument('--jpeg-preview')
    p.add_argument('--rgb-preview', action='store_true')
    p.add_argument('--declared-size')
    p.add_argument('--raw-past-end', action='store_true')
    p.add_argument('--preview-past-end', action='store_true')
    # DefaultScale: how much wider (H) and taller (V) than stored a pixel is shown.
    p.add_argument('--default-scale')
    # One linear channel (LinearRaw, one sample) instead of a colour mosaic.
    p.add_argument('--monochrome', action='store_true')
    # A red, green, cyan and blue mosaic (four plane colours) instead of RGGB.
    p.add_argument('--four-colour', action='store_true')
    p.add_argument('--size', default='32x24')
    # 8-bit samples (black 16, white 255) and no Exif directory: the smallest file LibRaw develops.
    p.add_argument('--eight-bit', action='store_true')
    p.add_argument('--no-exif', action='store_true')
    a = p.parse_args()

    w = Writer()
    stored_width, stored_height = map(int, a.size.split('x'))
    raw = mosaic(stored_width, stored_height, a.monochrome, a.eight_bit)
    bits, black, white = (8, 16, 255) if a.eight_bit else (16, 256, 4095)
    raw_at = w.block(raw)
    width, height = (map(int, a.declared_size.split('x')) if a.declared_size
                     else (stored_width, stored_height))
    if a.raw_past_end:
        raw_at = 0x7FFFFFF0
    raw_tags = [
        (254, LONG, [0]), (256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [bits]),
        (259, SHORT, [1]), (273, LONG, [raw_at]), (277, SHORT, [1]),
        (278, LONG, [height]), (279, LONG, [width * height * bits // 8]), (284, SHORT, [1]),
        (50714, LONG, [black]), (50717, LONG, [white]),
    ]
    if a.monochrome:
        raw_tags.append((262, SHORT, [34892]))
    elif a.four_colour:
        raw_tags += [(262, SHORT, [32803]), (33421, SHORT, [2, 2]),
                     (33422, BYTE, [0, 1, 3, 2]), (50710, BYTE, [0, 1, 2, 3]), (50711, SHORT, [1])]
    else:
        raw_tags += [(262, SHORT, [32803]), (33421, SHORT, [2, 2]),
                     (33422, BYTE, [0, 1, 1, 2]), (50710, BYTE, [0, 1, 2]), (50711, SHORT, [1])]
    if a.default_scale:
        h, v = a.default_scale.split('/')
        raw_tags.append((50718, RATIONAL, [(int(h), 1), (int(v), 1)]))
    raw_ifd = w.ifd(raw_tags)

    exif = [(33434, RATIONAL, [(1, 250)]), (33437, RATIONAL, [(28, 10)]), (34855, SHORT, [200]),
            (37385, SHORT, [1]), (37386, RATIONAL, [(50, 1)])]
    if a.date:
        exif.append((36867, ASCII, a.date))
    exif_ifd = None if a.no_exif else w.ifd(exif)

    # A camera with sRGB primaries (XYZ to linear sRGB) and a neutral white balance; the fourth
    # plane, cyan, sees green and blue alike.
    rows = [[(32406, 10000), (-15372, 10000), (-4986, 10000)],
            [(-9689, 10000), (18758, 10000), (415, 10000)],
            [(557, 10000), (-2040, 10000), (10570, 10000)],
            [(-4566, 10000), (8359, 10000), (5493, 10000)]]
    if not a.four_colour:
        rows = rows[:3]
    main_tags = [
        (271, ASCII, 'Velmora'), (272, ASCII, 'Test Camera'), (274, SHORT, [a.orientation]),
        (330, LONG, [raw_ifd]), (50706, BYTE, [1, 4, 0, 0]),
        (50707, BYTE, [1, 1, 0, 0]), (50708, ASCII, 'Velmora Test Camera'),
    ]
    if exif_ifd is not None:
        main_tags.append((34665, LONG, [exif_ifd]))
    # LibRaw 0.20 reads rows of its own that a one-row matrix leaves unset: no colour tags then.
    if not a.monochrome:
        main_tags += [(50721, SRATIONAL, [entry for row in rows for entry in row]),
                      (50728, RATIONAL, [(1, 1)] * len(rows)), (50778, SHORT, [21])]
    if a.jpeg_preview or a.rgb_preview:
        if a.jpeg_preview:
            data = open(a.jpeg_preview, 'rb').read()
            # The frame header gives the preview's size.
            sof = data.index(b'\xff\xc0')
            ph, pw = struct.unpack('>HH', data[sof + 5:sof + 9])
            compression, photometric = 7, 6
        else:
            pw, ph = 16, 12
            data = rgb_preview(pw, ph)
            compression, photometric = 1, 2
        main_tags += [(254, LONG, [1]), (256, LONG, [pw]), (257, LONG, [ph]),
                      (258, SHORT, [8, 8, 8]), (259, SHORT, [compression]),
                      (262, SHORT, [photometric]), (273, LONG, [0]), (277, SHORT, [3]),
                      (278, LONG, [ph]), (279, LONG, [len(data)]), (284, SHORT, [1])]
        preview_at = w.block(data)
    main_ifd = w.ifd(main_tags)
    if a.jpeg_preview or a.rgb_preview:
        w.patch_long(main_ifd, 273, 0x7FFFFFF0 if a.preview_past_end else preview_at)
    w.out[4:8] = struct.pack('<I', main_ifd)
    open(a.out, 'wb').write(w.out)


main()
