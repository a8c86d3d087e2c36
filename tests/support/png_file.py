"""PNG files as the game and its tools write them, read back with the standard library:
8-bit RGB or RGBA, any of PNG's row filters, a tRNS colour as transparency."""
import struct
import zlib


class Png:
    """A PNG image read back: width, height and rows of (r, g, b, a) tuples."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("%s is no PNG file" % path)
        self.size_bytes = len(data)
        self.chunks = []
        at, idat, trns = 8, b"", None
        while at < len(data):
            length, kind = struct.unpack_from(">I4s", data, at)
            body = data[at + 8:at + 8 + length]
            self.chunks.append(kind.decode())
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(
                    ">IIBBBBB", body)
                if depth != 8 or colour not in (2, 6) or interlace != 0:
                    raise ValueError("%s: only 8-bit RGB or RGBA is read here" % path)
            elif kind == b"IDAT":
                idat += body
            elif kind == b"tRNS":
                trns = struct.unpack(">HHH", body)
            at += 12 + length
        if self.chunks[-1:] != ["IEND"]:
            raise ValueError("%s ends before its IEND chunk" % path)
        step = 3 if colour == 2 else 4
        raw = zlib.decompress(idat)
        stride = self.width * step
        rows, previous = [], bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                up = previous[i]
                corner = previous[i - step] if i >= step else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 255
                elif kind == 2:
                    line[i] = (line[i] + up) & 255
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 255
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                    line[i] = (line[i] + pred) & 255
            rows.append(line)
            previous = line
        self.rows = []
        for line in rows:
            pixels = []
            for x in range(self.width):
                px = tuple(line[x * step:x * step + step])
                if step == 3:
                    px = px + ((0 if trns == px else 255),)
                pixels.append(px)
            self.rows.append(pixels)

    def rgb(self, x, y):
        return self.rows[y][x][:3]
