#!/usr/bin/env python3
"""Writes the seed corpus of the BMP fuzzer into fuzz/bmp_corpus/.

Small valid images of every depth and header form the texture loader meets
(palette 1/4/8-bit, RLE4 and RLE8, 16-bit with and without bit fields,
24-bit, 32-bit plain and with masks, top-down rows, the old core header, the
V5 header) and broken ones: truncated files, pixel data short of its rows,
dimensions and offsets far beyond the file, zero sizes. Reproducible: run it
again and the files come out the same.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bmp_corpus")

BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS = 0, 1, 2, 3


def info_header(width, height, bits, compression=BI_RGB, image_size=0, colours=0, size=40):
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size, 2835, 2835,
                         colours, 0)
    return header + bytes(size - 40)


def file_header(total, offset):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, offset)


def bitmap(header, palette=b"", pixels=b"", masks=b"", offset=None, total=None):
    start = 14 + len(header) + len(masks) + len(palette)
    body = header + masks + palette + pixels
    return file_header(14 + len(body) if total is None else total, start if offset is None else offset) + body


def rows(width, height, bits, texel):
    """Rows padded to four bytes; texel(x, y) gives each pixel's bytes."""
    data = b""
    for y in range(height):
        if bits < 8:
            per_byte = 8 // bits
            row = bytearray((width * bits + 7) // 8)
            for x in range(width):
                row[x // per_byte] |= texel(x, y) << (8 - bits * (x % per_byte + 1))
            row = bytes(row)
        else:
            row = b"".join(texel(x, y) for x in range(width))
        data += row + bytes(-len(row) % 4)
    return data


def grey_palette(count):
    return b"".join(bytes((i * 255 // max(count - 1, 1),) * 3 + (0,)) for i in range(count))


def corpus():
    files = {}
    w, h = 5, 3
    palette8 = grey_palette(256)
    files["valid_1bit.bmp"] = bitmap(info_header(w, h, 1, colours=2), grey_palette(2),
                                     rows(w, h, 1, lambda x, y: (x + y) & 1))
    files["valid_4bit.bmp"] = bitmap(info_header(w, h, 4, colours=16), grey_palette(16),
                                     rows(w, h, 4, lambda x, y: (x * 3 + y) & 15))
    files["valid_8bit.bmp"] = bitmap(info_header(w, h, 8, colours=256), palette8,
                                     rows(w, h, 8, lambda x, y: bytes(((x * 40 + y * 7) & 255,))))
    files["valid_8bit_short_palette.bmp"] = bitmap(info_header(w, h, 8, colours=4), grey_palette(4),
                                                   rows(w, h, 8, lambda x, y: bytes(((x + y) & 3,))))
    files["valid_16bit.bmp"] = bitmap(info_header(w, h, 16),
                                      pixels=rows(w, h, 16, lambda x, y: struct.pack("<H", x * 0x421 + y * 0x1F)))
    files["valid_16bit_565.bmp"] = bitmap(info_header(w, h, 16, BI_BITFIELDS),
                                          masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                                          pixels=rows(w, h, 16, lambda x, y: struct.pack("<H", x * 0x0841 + y)))
    texel24 = lambda x, y: bytes((x * 50 & 255, y * 80 & 255, (x ^ y) * 30 & 255))
    files["valid_24bit.bmp"] = bitmap(info_header(w, h, 24), pixels=rows(w, h, 24, texel24))
    files["valid_24bit_top_down.bmp"] = bitmap(info_header(w, -h, 24), pixels=rows(w, h, 24, texel24))
    # Pure black is the colour key: a picture with black, white and colours.
    keyed = lambda x, y: bytes((0, 0, 0)) if x == y else bytes((255, 255, 255)) if x > y else texel24(x, y)
    files["valid_24bit_colour_key.bmp"] = bitmap(info_header(w, h, 24), pixels=rows(w, h, 24, keyed))
    texel32 = lambda x, y: bytes((x * 50 & 255, y * 80 & 255, 200, x * 60 & 255))
    files["valid_32bit.bmp"] = bitmap(info_header(w, h, 32), pixels=rows(w, h, 32, texel32))
    files["valid_32bit_masks.bmp"] = bitmap(info_header(w, h, 32, BI_BITFIELDS),
                                            masks=struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF),
                                            pixels=rows(w, h, 32, texel32))
    v5_masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    v5 = bytearray(info_header(w, h, 32, BI_BITFIELDS, size=124))
    v5[40:56] = v5_masks
    v5[56:60] = b"BGRs"
    files["valid_32bit_v5_alpha.bmp"] = bitmap(bytes(v5), pixels=rows(w, h, 32, texel32))
    core = struct.pack("<IHHHH", 12, w, h, 1, 24)
    files["valid_core_header.bmp"] = bitmap(core, pixels=rows(w, h, 24, texel24))
    # RLE8: a run, an absolute stretch, end of line, a delta, end of bitmap.
    rle8 = bytes((3, 10, 0, 3, 20, 30, 40, 0, 0, 0, 0, 2, 1, 0, 2, 5, 0, 0, 2, 7, 0, 1))
    files["valid_rle8.bmp"] = bitmap(info_header(w, h, 8, BI_RLE8, len(rle8), 256), palette8, rle8)
    rle4 = bytes((5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 4, 0xAB, 0, 1))
    files["valid_rle4.bmp"] = bitmap(info_header(w, h, 4, BI_RLE4, len(rle4), 16), grey_palette(16), rle4)
    rle8_overrun = bytes((255, 1, 255, 2, 0, 2, 200, 200, 0, 200, 1, 2, 3, 0, 1))
    files["broken_rle8_overrun.bmp"] = bitmap(info_header(w, h, 8, BI_RLE8, len(rle8_overrun), 256), palette8,
                                              rle8_overrun)

    valid24 = files["valid_24bit.bmp"]
    files["broken_truncated_header.bmp"] = valid24[:20]
    files["broken_truncated_pixels.bmp"] = valid24[:len(valid24) - 7]
    files["broken_magic.bmp"] = b"MB" + valid24[2:]
    files["broken_zero_width.bmp"] = bitmap(info_header(0, h, 24))
    files["broken_zero_height.bmp"] = bitmap(info_header(w, 0, 24))
    files["broken_huge.bmp"] = bitmap(info_header(100000, 100000, 24), pixels=rows(w, 1, 24, texel24))
    files["broken_huge_width.bmp"] = bitmap(info_header(0x7FFFFFFF, 1, 32), pixels=bytes(64))
    files["broken_most_negative_height.bmp"] = bitmap(info_header(4, -0x80000000, 24), pixels=bytes(64))
    files["broken_offset_past_end.bmp"] = bitmap(info_header(w, h, 24), pixels=rows(w, h, 24, texel24),
                                                 offset=0x7FFFFFF0)
    files["broken_palette_count.bmp"] = bitmap(info_header(w, h, 8, colours=0x40000000), grey_palette(2),
                                               rows(w, h, 8, lambda x, y: bytes((255,))))
    files["broken_bits_per_pixel.bmp"] = bitmap(info_header(w, h, 13), pixels=bytes(64))
    files["broken_header_size.bmp"] = bitmap(info_header(w, h, 24)[:4].replace(b"\x28", b"\xff") +
                                             info_header(w, h, 24)[4:], pixels=rows(w, h, 24, texel24))
    files["broken_masks_zero.bmp"] = bitmap(info_header(w, h, 32, BI_BITFIELDS), masks=bytes(12),
                                            pixels=rows(w, h, 32, texel32))
    return files


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(corpus().items()):
        with open(os.path.join(OUT, name), "wb") as output:
            output.write(data)


if __name__ == "__main__":
    main()
