#!/usr/bin/python3
"""Renders single text lines for the text-line rebinarization tests, as binary PGM files.

render_lines.py OUTDIR -> clean_K.pgm and degraded_K.pgm (K = 0 .. 3): one line of text of a 300 dpi
                          page, clean and with shading along the line, a shadow, low contrast and noise
"""
import random
import sys

import numpy
from PIL import Image, ImageDraw, ImageFont

FONTS = ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")
WIDTH, HEIGHT = 1200, 72
WORDS = ("the quick brown fox jumps over lazy dog line text binarize scan paper ink document image "
         "reading engine letter number 2048 value report").split()
LINES = 4


def text_line(seed, size):
    rng = random.Random(seed)
    line = Image.new("L", (WIDTH, HEIGHT), 255)
    draw = ImageDraw.Draw(line)
    font = ImageFont.truetype(FONTS[seed % len(FONTS)], size)
    x = 20
    while True:
        word = rng.choice(WORDS)
        w = draw.textlength(word + " ", font=font)
        if x + w > WIDTH - 20:
            break
        draw.text((x, (HEIGHT - size) // 2 - 4), word, fill=0, font=font)
        x += w
    return line


def main(outdir):
    for k in range(LINES):
        clean = text_line(300 + k, 36 + 4 * (k % 2))
        rng = numpy.random.default_rng(11 + k)
        grey = numpy.asarray(clean, dtype=numpy.float64)
        yy, xx = numpy.mgrid[0:HEIGHT, 0:WIDTH]
        # Light falling off along the line, a soft shadow over part of it, thin contrast and sensor noise.
        light = 1.0 - (0.2 + 0.05 * k) * (xx / WIDTH if k % 2 == 0 else 1.0 - xx / WIDTH)
        light -= 0.2 * numpy.exp(-((xx - WIDTH * (0.3 + 0.15 * k)) / (WIDTH * 0.06)) ** 2)
        light -= 0.05 * yy / HEIGHT
        paper = 225.0 * light
        ink = 50.0 + 30.0 * (1.0 - light)
        degraded = ink + (paper - ink) * (grey / 255.0)
        degraded += rng.normal(0.0, 9.0, degraded.shape)
        clean.save("%s/clean_%d.pgm" % (outdir, k), format="PPM")
        Image.fromarray(numpy.clip(degraded, 0, 255).astype(numpy.uint8)).save(
            "%s/degraded_%d.pgm" % (outdir, k), format="PPM")


if __name__ == "__main__":
    main(sys.argv[1])
