#!/usr/bin/env python3
"""Writes the hand-built DDS fixtures of tests/data/dds (run from that folder, after the
ImageMagick and NVIDIA Texture Tools fixtures exist). Each file shows one case of the layout."""
import struct

# Header flags, pixel-format flags, caps and caps2.
CAPS, HEIGHT, WIDTH, PITCH, PIXELFORMAT = 0x1, 0x2, 0x4, 0x8, 0x1000
MIPMAPCOUNT, LINEARSIZE, DEPTH = 0x20000, 0x80000, 0x800000
ALPHAPIXELS, FOURCC, RGB, LUMINANCE = 0x1, 0x4, 0x40, 0x20000
TEXTURE, COMPLEX, MIPMAP = 0x1000, 0x8, 0x400000
CUBEMAP, POSITIVE_X, NEGATIVE_Z, VOLUME = 0x200, 0x400, 0x8000, 0x200000


def header(width, height, flags, pitch=0, depth=0, mipmaps=0, pf_flags=0, fourcc=0, bits=0,
           masks=(0, 0, 0, 0), caps=TEXTURE, caps2=0):
    if isinstance(fourcc, bytes):
        fourcc = struct.unpack('<I', fourcc)[0]
    return (b'DDS ' + struct.pack('<7I', 124, flags, height, width, pitch, depth, mipmaps) +
            bytes(44) + struct.pack('<8I', 32, pf_flags, fourcc, bits, *masks) +
            struct.pack('<2I', caps, caps2) + bytes(12))


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def patch32(data, offset, value):
    return data[:offset] + struct.pack('<I', value) + data[offset + 4:]


UNCOMPRESSED = CAPS | HEIGHT | WIDTH | PITCH | PIXELFORMAT
COMPRESSED = CAPS | HEIGHT | WIDTH | PIXELFORMAT | LINEARSIZE

rgba32 = open('rgba32.dds', 'rb').read()
# Rows 0 to 2 whole, 10 bytes of row 3, nothing of row 4.
write('truncated_rows.dds', rgba32[:128 + 3 * 28 + 10])
write('short_header.dds', rgba32[:100])
write('wrong_magic.dds', b'DDZ ' + rgba32[4:])

write('luminance_only.dds', header(2, 2, UNCOMPRESSED, 2, pf_flags=LUMINANCE, bits=8,
                                   masks=(0xFF, 0, 0, 0)) + bytes([10, 20, 30, 40]))
write('unknown_fourcc.dds', header(4, 4, COMPRESSED, 16, pf_flags=FOURCC, fourcc=b'ATI2') +
      bytes(16))
write('rgb8.dds', header(2, 2, UNCOMPRESSED, 2, pf_flags=RGB, bits=8,
                         masks=(0xE0, 0x1C, 0x03, 0)) + bytes([0xE0, 0x1C, 0x03, 0xFF]))

# Tiny files that declare surfaces of 256 MiB, which could be allocated.
write('huge_rgba_declared.dds', header(8192, 8192, UNCOMPRESSED, 8192 * 4,
                                       pf_flags=RGB | ALPHAPIXELS, bits=32,
                                       masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) + bytes(16))
write('huge_dxt5_declared.dds', header(16384, 16384, COMPRESSED, 16384 * 16384,
                                       pf_flags=FOURCC, fourcc=b'DXT5') + bytes(16))
# Sides with the top bit set, which no bitmap can have: 2^31 wide, and 2^32 - 1 (-1 if taken
# as signed) high, each over one 32-bit pixel.
write('width_top_bit.dds', header(0x80000000, 1, UNCOMPRESSED, 4, pf_flags=RGB | ALPHAPIXELS,
                                  bits=32, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) +
      bytes([1, 2, 3, 4]))
write('height_all_ones.dds', header(1, 0xFFFFFFFF, UNCOMPRESSED, 4, pf_flags=RGB | ALPHAPIXELS,
                                    bits=32, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) +
      bytes([1, 2, 3, 4]))
# A volume of 1 x 1 slices whose depth is absurd, with a few slices there.
write('deep_volume.dds', header(1, 1, UNCOMPRESSED | DEPTH, 2, depth=0xFFFFFFFF, pf_flags=RGB,
                                bits=16, masks=(0xF800, 0x7E0, 0x1F, 0), caps=TEXTURE | COMPLEX,
                                caps2=VOLUME) + bytes(64))
# A mip-map count far beyond the chain: level 0 is all there is.
write('huge_mipmap_count.dds', header(1, 1, UNCOMPRESSED | MIPMAPCOUNT, 4, mipmaps=0xFFFFFFFF,
                                      pf_flags=RGB | ALPHAPIXELS, bits=32,
                                      masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000),
                                      caps=TEXTURE | COMPLEX | MIPMAP) + bytes([1, 2, 3, 4]))

# 5 x 3 at 24 bits, each row padded to 16 bytes with 0xEE; pixel (x, y) is (x, y, x + y).
rows = b''
for y in range(3):
    row = b''.join(bytes([x + y, y, x]) for x in range(5))  # stored blue, green, red
    rows += row + b'\xEE'
write('padded_pitch.dds', header(5, 3, UNCOMPRESSED, 16, pf_flags=RGB, bits=24,
                                 masks=(0xFF0000, 0xFF00, 0xFF, 0)) + rows)

rgba32_mipmaps = open('rgba32_mipmaps.dds', 'rb').read()
write('zero_mipmap_count.dds', patch32(rgba32_mipmaps, 4 + 24, 0))
dxt5_mipmaps = open('dxt5_mipmaps.dds', 'rb').read()
caps = struct.unpack_from('<I', dxt5_mipmaps, 4 + 104)[0]
write('no_mipmap_caps.dds', patch32(dxt5_mipmaps, 4 + 104, caps & ~MIPMAP))

# 16-bit 1-5-5-5 with an alpha mask but without ALPHAPIXELS: the mask is not taken.
write('rgb16_alpha_mask_without_flag.dds',
      header(2, 1, UNCOMPRESSED, 4, pf_flags=RGB, bits=16, masks=(0x7C00, 0x3E0, 0x1F, 0x8000)) +
      struct.pack('<2H', 0xFC00, 0x001F))

# Float surfaces, 2 x 1, red first: (0.5, 1, 2, 0.25) and (-1, 0, 65504, 1).
values = [0.5, 1.0, 2.0, 0.25, -1.0, 0.0, 65504.0, 1.0]
write('half_float.dds', header(2, 1, UNCOMPRESSED, 16, pf_flags=ALPHAPIXELS | FOURCC, fourcc=113) +
      struct.pack('<8e', *values))
write('float.dds', header(2, 1, UNCOMPRESSED, 32, pf_flags=ALPHAPIXELS | FOURCC, fourcc=116) +
      struct.pack('<8f', *values))

# The +X and -Z faces of cube.dds (4 x 4 x 32 bits, one level per face).
cube = open('cube.dds', 'rb').read()
face = 4 * 4 * 4
partial = patch32(cube[:128], 4 + 108, CUBEMAP | POSITIVE_X | NEGATIVE_Z)
write('cube_px_nz.dds', partial + cube[128:128 + face] + cube[128 + 5 * face:128 + 6 * face])

# A 64 x 64 x 4 DXT1 volume with 7 levels; every byte of slice s of level l is 16 l + s.
data = b''
for level in range(7):
    side = max(1, 64 >> level)
    blocks = ((side + 3) // 4) ** 2
    for s in range(max(1, 4 >> level)):
        data += bytes([16 * level + s]) * (8 * blocks)
write('volume_dxt1_64x64x4.dds',
      header(64, 64, COMPRESSED | MIPMAPCOUNT | DEPTH, 64 * 64 // 2, depth=4, mipmaps=7,
             pf_flags=FOURCC, fourcc=b'DXT1', caps=TEXTURE | COMPLEX | MIPMAP, caps2=VOLUME) +
      data)
