# Rewrites a JPEG's single ICC_PROFILE APP2 chunk as two chunks (1 of 2, 2 of 2).
import struct, sys
src, dst = sys.argv[1], sys.argv[2]
jpeg = open(src, 'rb').read()
tag = b'ICC_PROFILE\0'
at = jpeg.find(b'\xff\xe2')
length = struct.unpack('>H', jpeg[at + 2:at + 4])[0]
body = jpeg[at + 4:at + 2 + length]
assert body.startswith(tag) and body[12:14] == b'\x01\x01'
profile = body[14:]
half = len(profile) // 2
def chunk(n, part):
    payload = tag + bytes([n, 2]) + part
    return b'\xff\xe2' + struct.pack('>H', len(payload) + 2) + payload
open(dst, 'wb').write(jpeg[:at] + chunk(1, profile[:half]) + chunk(2, profile[half:]) + jpeg[at + 2 + length:])
