#!/usr/bin/env python3
"""Writes src/platform/font_data.{h,cpp}: code page 437 glyphs taken from Debian's console fonts.

Each code point takes its glyph from the first font of FONT_ORDER that truly draws it: a font
that stands a look-alike in for a character (double-line box characters drawn with single lines,
triangles drawn as arrows, blanks) does not count for it. The few characters that no font draws
are drawn below in DRAWN. Standard library only.

usage: extract_fonts.py [--fonts DIR] [--out DIR] [--check]
"""
import argparse
import gzip
import os
import subprocess
import sys

PACKAGE = "console-setup-linux"
FONT_ORDER = ["Uni2", "Lat15", "FullGreek", "Uni1", "Lat2", "Greek"]
HEIGHTS = (8, 14)

# Code page 437: byte -> Unicode code point; 0x00 and 0xFF show as blank cells.
CP437 = (
    [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
     0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
     0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
     0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
    + list(range(0x20, 0x7F))
    + [0x2302,
       0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
       0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
       0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
       0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
       0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
       0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
       0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
       0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
       0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
       0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
       0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
       0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
       0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
       0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
       0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
       0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020]
)
assert len(CP437) == 256

# Some fonts stand one glyph in for another character: the double-line box characters drawn
# with single lines, the triangles drawn as arrows, a glyph left blank. A font does not count for
# a character when its glyph is blank (other than a space) or equals its glyph for one of the
# character's look-alikes.
DOUBLE_BOX = range(0x2550, 0x256D)
SINGLE_BOX = list(range(0x2500, 0x2550))
LOOKALIKES = {
    **{code: SINGLE_BOX for code in DOUBLE_BOX},
    0x25B2: [0x2191],  # black up-pointing triangle drawn as the arrow
    0x25BC: [0x2193],
    0x25BA: [0x2192],
    0x25C4: [0x2190],
    0x00A7: [0x00A8],  # section sign drawn as the diaeresis
}
BLANK_CODES = {0x0020, 0x00A0}
# Found by looking: the 14-line fonts draw the superscript n as a circled C.
NOT_TRUE = {(f"{name}-VGA14.psf.gz", 0x207F) for name in FONT_ORDER}

# The fonts carry these pointers only under their other names (black right- and left-pointing
# triangle), which draw the same shape.
ALIASES = {0x25BA: 0x25B6, 0x25C4: 0x25C0}

# Characters that none of the fonts carries, drawn for this game: '#' is a set pixel. Each
# picture has the cell's height; rows are 8 pixels wide.
DRAWN = {
    8: {
        0x20A7: ["###.....", "#..#....", "#..#.#..", "###.###.", "#....#..", "#....#.#",
                 "#.....#.", "........"],
        0x2310: ["........", "........", "........", "#######.", "#.......", "#.......",
                 "........", "........"],
        0x221E: ["........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..",
                 "........", "........"],
        0x2229: ["........", ".####...", "##..##..", "##..##..", "##..##..", "##..##..",
                 "........", "........"],
        0x2261: ["........", "######..", "........", "######..", "........", "######..",
                 "........", "........"],
    },
    14: {
        0x20A7: ["........", "........", "####....", "##.##...", "##.##...", "####.#..",
                 "##..###.", "##...#..", "##...#..", "##...#.#", "##....#.", "........",
                 "........", "........"],
        0x2310: ["........", "........", "........", "........", "........", "#######.",
                 "##......", "##......", "##......", "........", "........", "........",
                 "........", "........"],
        0x221E: ["........", "........", "........", "........", ".##.##..", "#..#..#.",
                 "#..#..#.", "#..#..#.", ".##.##..", "........", "........", "........",
                 "........", "........"],
        0x2229: ["........", "........", "........", ".####...", "##..##..", "##..##..",
                 "##..##..", "##..##..", "##..##..", "##..##..", "........", "........",
                 "........", "........"],
        0x2261: ["........", "........", "........", "........", "#######.", "........",
                 "#######.", "........", "#######.", "........", "........", "........",
                 "........", "........"],
        0x207F: ["........", "##.###..", ".##..##.", ".##..##.", ".##..##.", "........",
                 "........", "........", "........", "........", "........", "........",
                 "........", "........"],
    },
}


def read_psf1(path):
    """Returns (height, {code point: glyph rows as bytes})."""
    with gzip.open(path, "rb") as f:
        data = f.read()
    if data[0:2] != b"\x36\x04":
        raise ValueError(f"{path}: not a PSF1 font")
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
    table = {}
    if mode & 2:
        pos = 4 + count * height
        for index in range(count):
            in_sequence = False
            while True:
                value = data[pos] | (data[pos + 1] << 8)
                pos += 2
                if value == 0xFFFF:
                    break
                if value == 0xFFFE:
                    in_sequence = True
                if not in_sequence:
                    table.setdefault(value, glyphs[index])
    return height, table


def draws_truly(code, glyph, table):
    if not any(glyph) and code not in BLANK_CODES:
        return False
    return all(table.get(other) != glyph for other in LOOKALIKES.get(code, []))


def picture_rows(picture):
    return bytes(int(row.replace("#", "1").replace(".", "0"), 2) for row in picture)


def compose(fonts_dir, height):
    fonts = []
    for name in FONT_ORDER:
        path = os.path.join(fonts_dir, f"{name}-VGA{height}.psf.gz")
        font_height, table = read_psf1(path)
        assert font_height == height, path
        fonts.append((os.path.basename(path), table))
    glyphs, sources, used = [], [], set()
    for byte, code in enumerate(CP437):
        if byte in (0x00, 0xFF):
            glyphs.append(bytes(height))
            sources.append("blank")
            continue
        for file_name, table in fonts:
            glyph = table.get(code, table.get(ALIASES.get(code, -1)))
            if (glyph is not None and (file_name, code) not in NOT_TRUE
                    and draws_truly(code, glyph, table)):
                glyphs.append(glyph)
                sources.append(file_name)
                used.add(file_name)
                break
        else:
            picture = DRAWN[height].get(code)
            if picture is None:
                sys.exit(f"U+{code:04X} (0x{byte:02X}) is in no font and not drawn")
            assert len(picture) == height
            glyphs.append(picture_rows(picture))
            sources.append("drawn")
    return glyphs, sources, [f for f, _ in fonts if f in used]


def package_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", PACKAGE],
                             capture_output=True, text=True, check=True)
        return out.stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def c_table(name, height, glyphs, sources):
    lines = [f"const std::array<std::uint8_t, 256 * {height}> {name} = {{"]
    for byte, (glyph, source) in enumerate(zip(glyphs, sources)):
        hexes = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"    {hexes}, // 0x{byte:02X} U+{CP437[byte]:04X} {source}")
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/consolefonts")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "src", "platform"))
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when the files in --out differ")
    args = parser.parse_args()

    tables, files = {}, []
    for height in HEIGHTS:
        glyphs, sources, used = compose(args.fonts, height)
        tables[height] = (glyphs, sources)
        files += used
    version = package_version()

    header = f"""// Generated by tools/fonts/extract_fonts.py; do not edit.
// Code page 437 glyphs, one byte per row, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace pc {{

constexpr int FONT_WIDTH = 8;
constexpr int FONT8_HEIGHT = 8;
constexpr int FONT14_HEIGHT = 14;

// 8x8 cells: the graphics font and the CGA text screen.
extern const std::array<std::uint8_t, 256 * FONT8_HEIGHT> FONT_8X8;
// 8x14 cells: the EGA text screen.
extern const std::array<std::uint8_t, 256 * FONT14_HEIGHT> FONT_8X14;

}} // namespace pc
"""
    source = f"""// clang-format off
// Generated by tools/fonts/extract_fonts.py; do not edit.
//
// Glyphs of the Debian package {PACKAGE} {version}, from /usr/share/consolefonts:
// {", ".join(files)}.
// Each glyph is taken from the first of these files that draws it (as named per line);
// "drawn" glyphs are our own, for characters that none of the files carries.
// Licence of the fonts, from the package's copyright file
// (/usr/share/doc/{PACKAGE}/copyright): "All console fonts are public domain by nature."
// Regenerate with: python3 tools/fonts/extract_fonts.py
#include "platform/font_data.h"

namespace pc {{

{c_table("FONT_8X8", 8, *tables[8])}

{c_table("FONT_8X14", 14, *tables[14])}

}} // namespace pc
"""
    outputs = {"font_data.h": header, "font_data.cpp": source}
    for file_name, text in outputs.items():
        path = os.path.join(args.out, file_name)
        if args.check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    sys.exit(f"{path} differs from what the fonts give")
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

if __name__ == "__main__":
    main()
