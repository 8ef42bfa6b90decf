#!/usr/bin/python3
"""Draws the product picture, its three state badges and the Windows icon.

Every shape is drawn in a 512-unit square with ImageMagick's vector language
at four times the final size and then averaged down, which gives clean edges
at every size. Run it again after changing a shape; it rewrites the pictures
next to this script.
"""

import pathlib
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SUPERSAMPLE = 4


def gradient(name, x1, y1, x2, y2, stops):
    lines = [f"push gradient '{name}' linear {x1},{y1} {x2},{y2}"]
    lines += [f"stop-color '{colour}' {offset}" for offset, colour in stops]
    lines.append("pop gradient")
    return "\n".join(lines)


def polygon(points):
    return "polygon " + " ".join(f"{x},{y}" for x, y in points)


def shape(fill, command, stroke="none", stroke_width=0):
    """One shape in a graphic context of its own: fills and strokes, gradients
    above all, would otherwise carry over to the shapes drawn after it."""
    return "\n".join([
        "push graphic-context",
        f"fill '{fill}'",
        f"stroke '{stroke}'",
        f"stroke-width {stroke_width}",
        "stroke-linejoin round",
        "stroke-linecap round",
        command,
        "pop graphic-context",
    ])


def product_shapes():
    """The scanner with its lid open and its light on, on a blue disc."""
    defs = "\n".join([
        "push defs",
        gradient("disc", 256, 16, 256, 496, [(0, "#2F8EDD"), (1, "#0F4F8C")]),
        gradient("lid", 256, 112, 256, 240, [(0, "#FFFFFF"), (1, "#DCE6EE")]),
        # ImageMagick ignores the alpha of gradient stops: the scanner's light
        # fades into the lid's colour instead of into transparency.
        gradient("light", 256, 138, 256, 234, [(0, "#C9D6E1"), (1, "#A6EEF8")]),
        gradient("body", 256, 262, 256, 372, [(0, "#F4F8FB"), (1, "#C5D3DF")]),
        "pop defs",
    ])
    lid = [(134, 238), (378, 238), (360, 124), (152, 124)]
    return "\n".join([
        defs,
        shape("url(#disc)", "circle 256,256 256,16"),
        shape("rgba(255,255,255,0.06)", "circle 256,256 256,34"),
        shape("rgba(6,40,74,0.35)", "ellipse 256,376 164,18 0,360"),
        shape("url(#lid)", polygon(lid), "url(#lid)", 12),
        shape("url(#light)", polygon([(150, 234), (362, 234), (348, 138), (164, 138)])),
        shape("url(#body)", "roundrectangle 94,250 418,374 24,24"),
        shape("#F9FBFD", "roundrectangle 94,236 418,276 16,16"),
        shape("#163857", "roundrectangle 118,246 394,266 7,7"),
        shape("rgba(124,235,255,0.4)", "roundrectangle 114,248 398,264 8,8"),
        shape("#A8F3FF", "roundrectangle 120,253 392,259 3,3"),
        shape("none", "line 110,292 402,292", "#C2CFDA", 3),
        shape("#BCCAD6", "roundrectangle 128,318 256,338 10,10"),
        shape("rgba(61,220,132,0.35)", "circle 376,328 376,314"),
        shape("#3DDC84", "circle 376,328 376,320"),
    ])


def padlock(colour):
    """Locked: waiting for the local service."""
    return [
        shape("none", "path 'M 366,378 L 366,360 A 24,24 0 0 1 414,360 L 414,378'", "#FFFFFF", 12),
        shape("#FFFFFF", "roundrectangle 350,374 430,436 10,10"),
        shape(colour, "circle 390,398 390,390"),
        shape(colour, "roundrectangle 386,400 394,420 3,3"),
    ]


def rings(colour):
    """Concentric rings: a device is watching."""
    return [
        shape("#FFFFFF", "circle 390,394 390,382"),
        shape("none", "circle 390,394 390,362", "#FFFFFF", 9),
        shape("none", "circle 390,394 390,344", "rgba(255,255,255,0.6)", 9),
    ]


def pause(colour):
    return [
        shape("#FFFFFF", "roundrectangle 366,362 382,426 5,5"),
        shape("#FFFFFF", "roundrectangle 398,362 414,426 5,5"),
    ]


BADGES = {
    "waiting": ("#3A4F63", padlock),
    "sharing": ("#1F9D55", rings),
    "paused": ("#C77400", pause),
}


def badge(colour, symbol):
    """A round badge at the bottom right, cut free from the picture by a white ring."""
    return "\n".join([
        shape("#FFFFFF", "circle 390,394 390,282"),
        shape(colour, "circle 390,394 390,294"),
        *symbol(colour),
    ])


def render(shapes, size, target, workdir):
    scaled = size * SUPERSAMPLE
    mvg = workdir / (target.stem + ".mvg")
    scale = scaled / 512
    mvg.write_text(f"viewbox 0 0 {scaled} {scaled}\naffine {scale} 0 0 {scale} 0 0\n{shapes}")
    # 8-bit RGBA, written without deflate compression.
    subprocess.run(
        ["convert", "-size", f"{scaled}x{scaled}", "-background", "none", f"mvg:{mvg}",
         "-filter", "Box", "-resize", f"{size}x{size}",
         "-define", "png:compression-level=0", "-define", "png:exclude-chunks=date,time",
         "-strip", f"PNG32:{target}"],
        check=True)


def write_icon(source, target):
    # 32-bit images with alpha, every size a bitmap (no PNG, not even at 256).
    subprocess.run(
        ["convert", str(source), "-alpha", "set", "-type", "TrueColorAlpha", "-compress", "None",
         "-define", "icon:auto-resize=256,128,64,48,32,24,16", str(target)],
        check=True)


def main():
    with tempfile.TemporaryDirectory() as temp:
        workdir = pathlib.Path(temp)
        product = product_shapes()
        render(product, 512, HERE / "tessaline.png", workdir)
        for name, (colour, symbol) in BADGES.items():
            render(product + "\n" + badge(colour, symbol), 256, HERE / f"{name}.png", workdir)
    write_icon(HERE / "tessaline.png", HERE / "tessaline.ico")


if __name__ == "__main__":
    main()
