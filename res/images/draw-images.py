#!/usr/bin/env python3
"""Draws the program's pictures as XPM files (which Qt reads natively):
job.xpm (16x16, a black J in a black square frame on pure green, the list's mask colour),
dropbox.xpm (35x35, a steaming coffee cup in a dark frame) and tarnex.xpm (32x32, the icon).
Run it again after changing a drawing; the XPM files are committed."""
import math
import pathlib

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

    def put(x, y, c):
        x, y = int(round(ox + x * scale)), int(round(oy + y * scale))
        if 0 <= x < w and 0 <= y < h:
            g[y][x] = c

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


def icon():
    g = canvas(32, 32, "b")
    for i in range(32):
        g[0][i] = g[31][i] = g[i][0] = g[i][31] = "f"
    cup(g, 3, 3, 1.05)
    for y in range(20, 29):  # a small "J" in the corner: Java archives
        g[y][27] = g[y][28] = "j"
    for x in range(22, 29):
        g[28][x] = "j"
    g[27][22] = g[26][22] = "j"
    write_xpm("tarnex.xpm", ["".join(r) for r in g],
              {"b": "#FFF6E5", "f": "#3B2414", "c": "#FFFFFF", "d": "#5A3A22",
               "o": "#6F4E37", "s": "#9A9A9A", "j": "#C0392B"})


job_bitmap()
dropbox_bitmap()
icon()
