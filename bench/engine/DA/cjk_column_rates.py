#!/usr/bin/python3
"""Vertical column match rates of lectra's CJK layout analysis on rendered pages of vertical CJK text.

usage: cjk_column_rates.py LECTRA_TOOL [WORK_DIR]

Pages are rendered with Debian's Droid Sans Fallback font (fonts-droid-fallback): columns of random CJK
characters set top to bottom, right to left, on a grid (the rows line up across the columns), some with a
horizontal heading, at 150, 200 and 300 dpi and three densities. The box of every column and heading is
known. `lectra lines --json --flags 16` (the CJK page switch) reads each page; a known box counts as found
when one line box, not used by another, overlaps it with an intersection over union of at least 0.5.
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
CHARS = ('的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面'
         '而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性'
         '好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第')
# dpi, columns, rows, seed, heading, column pitch and character step (in character sizes)
PAGES = [(300, 20, 30, 1, False, 1.8, 1.1), (200, 12, 25, 2, True, 1.8, 1.1), (150, 8, 20, 3, False, 1.8, 1.1),
         (300, 25, 35, 4, True, 1.4, 1.0), (200, 16, 30, 5, False, 1.4, 1.0), (300, 10, 20, 6, False, 1.5, 1.05)]


def render(dpi, cols, rows, seed, heading, pitch, step):
    rng = random.Random(seed)
    width, height = int(8.27 * dpi), int(11.69 * dpi)
    page = Image.new('L', (width, height), 255)
    draw = ImageDraw.Draw(page)
    size = round(12 * dpi / 72)
    font = ImageFont.truetype(FONT, size)
    margin, pitch, step = dpi, round(size * pitch), round(size * step)
    boxes = []
    top = margin
    if heading:
        for i in range(12):
            draw.text((margin + i * step, top), rng.choice(CHARS), font=font, fill=0)
        boxes.append((margin, top, margin + 12 * step, top + size))
        top += size * 3
    x = width - margin - size
    for _ in range(cols):
        for r in range(rows):
            draw.text((x, top + r * step), rng.choice(CHARS), font=font, fill=0)
        boxes.append((x, top, x + size, top + rows * step))
        x -= pitch
    return page, boxes


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    work = Path(sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp())
    work.mkdir(parents=True, exist_ok=True)
    total = found = extra = 0
    print(f'{"dpi":>4} {"cols":>5} {"pitch":>6} {"found":>8} {"surplus":>8}')
    for spec in PAGES:
        page, boxes = render(*spec)
        path = work / f'cjk_{spec[0]}_{spec[1]}_{spec[3]}.png'
        page.save(path, dpi=(spec[0], spec[0]))
        out = subprocess.run([tool, 'lines', '--json', '--flags', '16', str(path)], capture_output=True, text=True)
        lines = json.loads(out.stdout.splitlines()[0]).get('lines', [])
        used = set()
        for box in boxes:
            for i, line in enumerate(lines):
                if i not in used and iou(box, line) >= 0.5:
                    used.add(i)
                    break
        print(f'{spec[0]:>4} {spec[1]:>5} {spec[5]:>6} {len(used):>4}/{len(boxes):<3} {len(lines) - len(used):>8}')
        total += len(boxes)
        found += len(used)
        extra += len(lines) - len(used)
    print(f'lectra: {found}/{total} known columns and headings found ({100.0 * found / total:.1f}%), '
          f'{extra} surplus boxes')


if __name__ == '__main__':
    main()
