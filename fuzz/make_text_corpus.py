#!/usr/bin/env python3
"""Writes the seed corpus of the text fuzzer into fuzz/text_corpus/.

Small bakes in the format of platform/text/baked_text.cpp (what
tools/bake_text writes as res/text.bin): the Shift-JIS table with ASCII
and one lead byte, and faces as the page's dialog and game open them with a
few glyphs each; and bakes whose numbers no face has (a cell of 0, an
ascent below the cell, advances and offsets near the int limits), which
the reader must refuse. Reproducible: run it again and the files come out
the same.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "text_corpus")
NOT_A_CHARACTER, LEAD_BYTE = 0xFFFFFFFF, 0xFFFFFFFE


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def string(text):
    data = text.encode("utf-8")
    return u32(len(data)) + data


def glyph(code_point, left, top, width, height, advance):
    mask = bytes((x * 37 + y * 91) & 0xFF for y in range(height) for x in range(width))
    return u32(code_point) + b"".join(u32(v) for v in (left, top, width, height, advance)) + mask


def face(name, cell, em, weight, japanese, family, cell_height, ascent, bold, glyphs):
    return (string(name) + u32(cell) + bytes([em]) + u32(weight) + bytes([japanese]) + string(family) +
            u32(cell_height) + u32(ascent) + bytes([bold]) + u32(len(glyphs)) + b"".join(glyphs))


def bake(faces):
    single = [b if b < 0x80 else NOT_A_CHARACTER for b in range(256)]
    single[0x83] = LEAD_BYTE
    trails = [NOT_A_CHARACTER] * 256
    trails[0x5D] = ord("ゾ")
    return (b"ZORTEXT1" + b"".join(u32(c) for c in single) + u32(1) + bytes([0x83]) +
            b"".join(u32(c) for c in trails) + u32(len(faces)) + b"".join(faces))


def dialog_face(cell_height=12, ascent=10, advance=7, left=1, top=9):
    glyphs = [glyph(ord("A"), left, top, 3, 2, advance), glyph(ord(" "), 0, 0, 0, 0, 6),
              glyph(ord("ゾ"), 0, 10, 8, 9, 12)]
    return face("ＭＳ ゴシック", 12, 0, 0, 1, "IPAGothic", cell_height, ascent, 0, glyphs)


def game_face():
    glyphs = [glyph(ord(c), 0, 13, 9, 14, 16) for c in "0123m"]
    return face("ＭＳ Ｐゴシック", -16, 1, 700, 1, "IPAPGothic", 18, 15, 1, glyphs)


CORPUS = {
    "valid_dialog.bin": bake([dialog_face()]),
    "valid_two_faces.bin": bake([dialog_face(), game_face()]),
    "valid_no_faces.bin": bake([]),
    "broken_cell_zero.bin": bake([dialog_face(cell_height=0, ascent=0)]),
    "broken_ascent_below_cell.bin": bake([dialog_face(ascent=13)]),
    "broken_huge_advance.bin": bake([dialog_face(advance=0x7FFFFFFF)]),
    "broken_huge_offsets.bin": bake([dialog_face(left=-0x80000000, top=0x7FFFFFFF)]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in CORPUS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
