#!/usr/bin/env python3
"""Draws the program's pictures as XPM files (which Qt reads natively):
job.xpm (16x16, a black J in a black square frame on pure green, the list's mask colour),
dropbox.xpm (35x35, a steaming coffee cup in a dark frame) and tarnex.xpm (32x32, the icon);
and the icon again as PNG files for the desktop's hicolor theme, icons/tarnex-N.png at 16, 32,
48, 64, 128 and 256 pixels. Run it again after changing a drawing; the files are committed."""
import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def write_xpm(name, grid, palette):
    height, width = len(grid), len(grid[0])
    lines = [f'"{width} {height} {len(palette)} 1",']
    lines += [f'"{key} c {colour}",' for key, colour in palette.items()]
    lines += [f'"{row}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    text = "/* XPM */\nstatic const char* " + name.replace(".", "_") + "[] = {\n"
    text += "\n".join(lines) + "\n};\n"
    (HERE / name).write_text(text)


def write_png(path, grid, palette):
    """An 8-bit RGB PNG of the grid, written with zlib alone."""
    height, width = len(grid), len(grid[0])
    rgb = {key: bytes.fromhex(colour[1:]) for key, colour in palette.items()}
    raw = b"".join(b"\x00" + b"".join(rgb[c] for c in row) for row in grid)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    path.parent.mkdir(exist_ok=True)
    path.write_bytes(png)


def canvas(width, height, fill):
    return [[fill] * width for _ in range(height)]


def job_bitmap():
    g = canvas(16, 16, "g")
    for i in range(1, 15):
        g[1][i] = g[14][i] = g[i][1] = g[i][14] = "k"
    for y in range(4, 10):
        g[y][9] = g[y][10] = "k"
    for x in range(6, 12):
        g[4][x] = "k"
    g[10][9] = g[10][10] = "k"
    g[11][5:10] = ["k"] * 5
    g[10][4] = g[10][5] = g[9][4] = "k"
    write_xpm("job.xpm", ["".join(r) for r in g], {"g": "#00FF00", "k": "#000000"})


def cup(g, ox, oy, scale):
    """A cup with a handle and a saucer, steam above; drawn at any size."""
    w, h = len(g[0]), len(g)

    dot = max(1, int(round(scale)))  # at large sizes each point is a square, so lines stay whole

    def put(x, y, c):
        x, y = int(round(ox + x * scale)), int(round(oy + y * scale))
        for dy in range(dot):
            for dx in range(dot):
                if 0 <= x + dx < w and 0 <= y + dy < h:
                    g[y + dy][x + dx] = c

    steps = 60
    for t in range(steps):  # steam: three wavy lines
        y = 2 + t * 7 / steps
        for base in (7, 11, 15):
            put(base + 1.2 * math.sin(y * 1.3 + base), y, "s")
    for y in range(11, 21):  # the cup's body, narrowing downwards
        inset = (y - 11) * 0.3
        for x in range(int(5 + inset), int(19 - inset) + 1):
            put(x, y, "c")
        put(5 + inset, y, "d")
        put(19 - inset, y, "d")
    for x in range(5, 20):
        put(x, 11, "o")  # coffee at the rim
    for a in range(0, 360, 10):  # handle
        put(20.5 + 2.2 * math.cos(math.radians(a)), 15 + 2.5 * math.sin(math.radians(a)), "d")
    for x in range(2, 23):  # saucer
        put(x, 22, "d")
    for x in range(4, 21):
        put(x, 23, "d")


def dropbox_bitmap():
    g = canvas(35, 35, "b")
    for i in range(35):
        g[0][i] = g[34][i] = g[i][0] = g[i][34] = "f"
        g[1][i] = g[33][i] = g[i][1] = g[i][33] = "f"
    cup(g, 4.5, 3.5, 1.1)
    write_xpm("dropbox.xpm", ["".join(r) for r in g],
              {"b": "#F4E9D8", "f": "#3B2414", "c": "#FFFFFF", "d": "#5A3A22",
               "o": "#6F4E37", "s": "#9A9A9A"})


ICON_PALETTE = {"b": "#FFF6E5", "f": "#3B2414", "c": "#FFFFFF", "d": "#5A3A22",
                "o": "#6F4E37", "s": "#9A9A9A", "j": "#C0392B"}


def icon_grid(size):
    """The icon at any size: the 32-pixel drawing, every length scaled."""
    f = size / 32
    g = canvas(size, size, "b")
    edge = max(1, int(round(f)))
    for i in range(size):
        for e in range(edge):
            g[e][i] = g[size - 1 - e][i] = g[i][e] = g[i][size - 1 - e] = "f"

    def box(x0, y0, x1, y1):  # cells [x0, x1] x [y0, y1] of the 32-pixel drawing
        for y in range(int(y0 * f), int((y1 + 1) * f)):
            for x in range(int(x0 * f), int((x1 + 1) * f)):
                g[y][x] = "j"

    cup(g, 3 * f, 3 * f, 1.05 * f)
    box(27, 20, 28, 28)  # a small "J" in the corner: Java archives
    box(22, 28, 28, 28)
    box(22, 26, 22, 27)
    return g


def icon():
    write_xpm("tarnex.xpm", ["".join(r) for r in icon_grid(32)], ICON_PALETTE)
    for size in (16, 32, 48, 64, 128, 256):
        write_png(HERE / "icons" / f"tarnex-{size}.png", icon_grid(size), ICON_PALETTE)


job_bitmap()
dropbox_bitmap()
icon()
