#!/usr/bin/python3
"""Heading match rates of lectra's CJK layout analysis on headings drawn as outlined (hollow) characters.

usage: cjk_outlined_heading_rates.py LECTRA_TOOL [WORK_DIR]

Pages are rendered with Debian's Droid Sans Fallback font (fonts-droid-fallback): a heading of six CJK
characters above eight horizontal body lines of 12 pt, at 200 and 300 dpi. The heading is drawn filled or
as outlines (white fill, black stroke of 1 or 2 pixels), at 18 to 48 pt, with the characters 1.1 or 1.6
character sizes apart. `lectra lines --json --flags 16` (the CJK page switch) reads each page; the heading
counts as found when one line box overlaps its box with an intersection over union of at least 0.5.
Prints per style and size how many of the pages had their heading found, and the body lines found.
"""
import json
import random
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont
from boxes import iou

FONT = '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'
CHARS = '的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面'
SIZES = (18, 24, 36, 48)
STYLES = (('filled', 0), ('outline 1 px', 1), ('outline 2 px', 2))
STEPS = (1.1, 1.6)
DPIS = (200, 300)


def render(dpi, points, stroke, step, seed):
    rng = random.Random(seed)
    width, height = int(8.27 * dpi), int(11.69 * dpi)
    page = Image.new('L', (width, height), 255)
    draw = ImageDraw.Draw(page)
    size = round(points * dpi / 72)
    font = ImageFont.truetype(FONT, size)
    margin = top = dpi
    pitch = round(size * step)
    for i in range(6):
        fill = 0 if stroke == 0 else 255
        draw.text((margin + i * pitch, top), rng.choice(CHARS), font=font, fill=fill, stroke_width=stroke,
                  stroke_fill=0)
    heading = (margin, top, margin + 5 * pitch + size, top + size)
    body_size = round(12 * dpi / 72)
    body_font = ImageFont.truetype(FONT, body_size)
    top += 2 * size
    body = []
    for r in range(8):
        y = top + r * round(body_size * 1.8)
        for i in range(30):
            draw.text((margin + i * round(body_size * 1.05), y), rng.choice(CHARS), font=body_font, fill=0)
        body.append((margin, y, margin + 30 * round(body_size * 1.05), y + body_size))
    return page, heading, body


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    work = Path(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp())
    work.mkdir(parents=True, exist_ok=True)
    print(f'{"style":<14} {"pt":>3} {"headings":>9} {"body lines":>11}')
    for name, stroke in STYLES:
        for points in SIZES:
            found = pages = body_found = body_total = 0
            for dpi in DPIS:
                for step in STEPS:
                    page, heading, body = render(dpi, points, stroke, step, points)
                    path = work / f'outlined_{stroke}_{points}_{dpi}_{step}.png'
                    page.save(path, dpi=(dpi, dpi))
                    out = subprocess.run([tool, 'lines', '--json', '--flags', '16', str(path)], capture_output=True,
                                         text=True)
                    lines = json.loads(out.stdout.splitlines()[0]).get('lines', [])
                    pages += 1
                    found += any(iou(heading, line) >= 0.5 for line in lines)
                    body_total += len(body)
                    body_found += sum(1 for b in body if any(iou(b, line) >= 0.5 for line in lines))
            print(f'{name:<14} {points:>3} {found:>5}/{pages:<3} {body_found:>7}/{body_total}')


if __name__ == '__main__':
    main()
