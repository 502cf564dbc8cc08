# Writes a JPEG whose Exif block is in Motorola (big-endian) byte order:
# python3 big_endian_exif.py photo.jpg exif_big_endian.jpg
import struct, sys
src, dst = sys.argv[1], sys.argv[2]
jpeg = open(src, 'rb').read()

def ifd(entries, next_offset, base):
    # entries: (tag, type, count, payload bytes); payloads over 4 bytes go after the IFD
    out = struct.pack('>H', len(entries))
    data = b''
    data_start = base + 2 + 12 * len(entries) + 4
    for tag, typ, count, payload in entries:
        if len(payload) <= 4:
            out += struct.pack('>HHI', tag, typ, count) + payload.ljust(4, b'\0')
        else:
            out += struct.pack('>HHII', tag, typ, count, data_start + len(data))
            data += payload + (b'\0' if len(payload) % 2 else b'')
    out += struct.pack('>I', next_offset)
    return out + data

ifd0_at = 8
make = b'BigEndian\0'
# sizes are fixed by layout: compute IFD0 first with placeholder pointers
def build():
    ifd0 = lambda exif_at, gps_at: ifd([
        (0x010F, 2, len(make), make),
        (0x0112, 3, 1, struct.pack('>H', 8)),
        (0x8769, 4, 1, struct.pack('>I', exif_at)),
        (0x8825, 4, 1, struct.pack('>I', gps_at)),
    ], 0, ifd0_at)
    size0 = len(ifd0(0, 0))
    exif_at = ifd0_at + size0
    exif = ifd([
        (0x829A, 5, 1, struct.pack('>II', 1, 60)),
        (0x8827, 3, 1, struct.pack('>H', 200)),
        (0x9204, 10, 1, struct.pack('>ii', -2, 3)),
    ], 0, exif_at)
    gps_at = exif_at + len(exif)
    gps = ifd([
        (0x0005, 1, 1, b'\x01'),
        (0x0006, 5, 1, struct.pack('>II', 5, 2)),
    ], 0, gps_at)
    return b'MM\0\x2a' + struct.pack('>I', ifd0_at) + ifd0(exif_at, gps_at) + exif + gps
tiff = build()
app1 = b'Exif\0\0' + tiff
segment = b'\xff\xe1' + struct.pack('>H', len(app1) + 2) + app1
open(dst, 'wb').write(jpeg[:2] + segment + jpeg[2:])
