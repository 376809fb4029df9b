#!/usr/bin/env python3
"""Packs the application icon's PNG renderings into one Windows .ico file.

The small pictures are stored as 32-bit DIBs with their alpha, the form every Windows
version and every icon reader takes; the 256-pixel one keeps its PNG bytes, as Windows
stores its own large icons (a 256 x 256 DIB would weigh 256 KiB). The same PNGs give the
same bytes: nothing of the time or the machine goes in."""
import argparse
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    offset = len(PNG_SIGNATURE)
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        yield kind, data[offset + 8:offset + 8 + length]
        offset += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return (left, up, up_left)[distances.index(min(distances))]


def decode_rgba(data):
    """Width, height and the rows of an 8-bit RGBA PNG (what rsvg-convert writes)."""
    header, compressed = None, b""
    for kind, body in read_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("only 8-bit RGBA PNGs without interlacing are packed")
    raw = zlib.decompress(compressed)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + previous[i]) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + previous[i]) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, previous[i], up_left)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown PNG row filter {kind}")
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def dib_entry(width, height, rows):
    """A BITMAPINFOHEADER with twice the height (colour, then mask), the BGRA rows bottom
    up, and an AND mask that is all zero: the alpha says what is transparent."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_stride * height)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("pngs", nargs="+", help="square RGBA PNGs, one per size")
    args = parser.parse_args()

    images = []
    for path in args.pngs:
        with open(path, "rb") as png:
            data = png.read()
        width, height, rows = decode_rgba(data)
        if width != height or width > 256:
            raise ValueError(f"{path}: an icon picture is square and at most 256 pixels")
        images.append((width, data if width == 256 else dib_entry(width, height, rows)))
    images.sort(key=lambda image: image[0])

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b"", b""
    for size, body in images:
        # A size of 256 is written as 0 in the directory's byte.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    with open(args.out, "wb") as out:
        out.write(directory + entries + bodies)


if __name__ == "__main__":
    main()
