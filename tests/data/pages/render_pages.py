#!/usr/bin/python3
"""Renders text pages for the binarization and deskew tests, as binary PGM files.

render_pages.py OUTDIR lighting      -> clean_K.pgm and degraded_K.pgm (K = 0, 1, 2): the same text page,
                                        clean and under uneven lighting with noise
render_pages.py OUTDIR rotated A ... -> rotated_I.pgm: a text page whose lines descend to the right by
                                        A degrees (negative: rise), one file per angle in order
render_pages.py OUTDIR rotated:S A ...  the same page scaled by S (2: 300 dpi instead of 150)
"""
import random
import sys

import numpy
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WIDTH, HEIGHT = 1240, 1600
WORDS = ("the quick brown fox jumps over lazy dog page text line binarize deskew scan paper ink "
         "document image reading engine letter number 2048 value test report").split()


def text_page(seed, width=WIDTH, height=HEIGHT, size=26):
    rng = random.Random(seed)
    page = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(page)
    font = ImageFont.truetype(FONT, size)
    y = 90
    while y < height - 110:
        x = 90
        while True:
            word = rng.choice(WORDS)
            w = draw.textlength(word + " ", font=font)
            if x + w > width - 90:
                break
            draw.text((x, y), word, fill=0, font=font)
            x += w
        y += int(size * 1.6)
    return page


def save(image, path):
    image.save(path, format="PPM")


def lighting(outdir):
    for k in range(3):
        clean = text_page(100 + k)
        rng = numpy.random.default_rng(7 + k)
        grey = numpy.asarray(clean, dtype=numpy.float64)
        yy, xx = numpy.mgrid[0:HEIGHT, 0:WIDTH]
        # Light falling off towards one corner, a soft shadow band, and sensor noise.
        corner = [(0, 0), (WIDTH, 0), (0, HEIGHT)][k]
        distance = numpy.hypot(xx - corner[0], yy - corner[1]) / numpy.hypot(WIDTH, HEIGHT)
        light = 1.0 - 0.55 * distance
        light -= 0.2 * numpy.exp(-((xx - WIDTH * 0.6) / (WIDTH * 0.08)) ** 2)
        paper = 235.0 * light
        ink = 40.0 + 30.0 * (1.0 - light)
        degraded = ink + (paper - ink) * (grey / 255.0)
        degraded += rng.normal(0.0, 10.0, degraded.shape)
        save(clean, "%s/clean_%d.pgm" % (outdir, k))
        save(Image.fromarray(numpy.clip(degraded, 0, 255).astype(numpy.uint8)), "%s/degraded_%d.pgm" % (outdir, k))


def rotated(outdir, angles, scale=1.0):
    width, height, margin = int(WIDTH * scale), int(HEIGHT * scale), int(200 * scale)
    big = text_page(200, width + 2 * margin, height + 2 * margin, int(26 * scale))
    for i, angle in enumerate(angles):
        # PIL turns counter-clockwise for positive angles, which makes lines rise to the right.
        turned = big.rotate(-angle, resample=Image.BICUBIC, fillcolor=255)
        save(turned.crop((margin, margin, margin + width, margin + height)), "%s/rotated_%d.pgm" % (outdir, i))


if __name__ == "__main__":
    if sys.argv[2] == "lighting":
        lighting(sys.argv[1])
    else:
        scale = float(sys.argv[2].split(":")[1]) if ":" in sys.argv[2] else 1.0
        rotated(sys.argv[1], [float(a) for a in sys.argv[3:]], scale)
