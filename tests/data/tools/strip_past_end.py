# Points the last strip of a little-endian TIFF past the end of the file, as if it were cut:
# python3 strip_past_end.py gradient_64.tif strip_past_end.tif
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
ifd = struct.unpack('<I', b[4:8])[0]
for i in range(struct.unpack('<H', b[ifd:ifd + 2])[0]):
    at = ifd + 2 + 12 * i
    tag, typ, count, value = struct.unpack('<HHII', b[at:at + 12])
    if tag == 273:
        size = 4 if typ == 4 else 2
        last = (value if count * size > 4 else at + 8) + (count - 1) * size
        b[last:last + size] = (0x7FFFFFF0).to_bytes(4, 'little')[:size] if size == 4 else (0xFFF0).to_bytes(2, 'little')
open(sys.argv[2], 'wb').write(b)
