#!/usr/bin/python3
"""Text-line match rates of lectra's layout analysis beside Tesseract's, on rendered pages with known lines.

usage: text_line_rates.py LECTRA_TOOL [WORK_DIR]

Pages are rendered with Debian's DejaVu fonts: one and two columns, headings, a ruled table, a picture,
skewed by up to 5 degrees, at 150, 200 and 300 dpi. The box of every drawn text line is known (turned with
the page). Both tools read the same PNG files: `lectra lines --json` and `tesseract --psm 3` hOCR line boxes.
A known line counts as found when one box of the tool, not used by another line, overlaps it with an
intersection over union of at least 0.5. Prints the rate per page kind and overall, and each tool's surplus
boxes.
"""
import json
import math
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont
from boxes import iou

FONT_DIR = Path('/usr/share/fonts/truetype/dejavu')
WORDS = ('the of and to in is that for it as with was on be by at this from are which or an have not but all '
         'analysis page layout line block column text image paper method result system value table figure '
         'measure sample number process light document reading structure between within during').split()
KINDS = ['one column', 'two columns', 'heading and table', 'picture', 'skewed 2', 'skewed -5']
RESOLUTIONS = [150, 200, 300]


def sentence(rng, width_px, font, draw):
    words = []
    while True:
        candidate = ' '.join(words + [rng.choice(WORDS)])
        if draw.textlength(candidate, font=font) > width_px:
            return ' '.join(words) if words else candidate
        words = candidate.split(' ')


def render(kind, dpi, rng):
    width, height = int(8.27 * dpi), int(11.69 * dpi)
    page = Image.new('L', (width, height), 255)
    draw = ImageDraw.Draw(page)
    body = ImageFont.truetype(str(FONT_DIR / 'DejaVuSerif.ttf'), round(11 * dpi / 72))
    head = ImageFont.truetype(str(FONT_DIR / 'DejaVuSans-Bold.ttf'), round(18 * dpi / 72))
    margin = dpi
    lines = []

    def text_line(x, y, text, font):
        draw.text((x, y), text, fill=0, font=font)
        box = draw.textbbox((x, y), text, font=font)
        lines.append(box)
        return box[3]

    def paragraph(x, y, column, bottom, count):
        step = round(body.size * 1.45)
        for _ in range(count):
            if y + step > bottom:
                break
            text_line(x, y, sentence(rng, column, body, draw), body)
            y += step
        return y + step

    y = margin
    if kind in ('heading and table', 'picture', 'two columns'):
        y = text_line(margin, y, sentence(rng, width // 2, head, draw), head) + dpi // 4
    if kind == 'two columns':
        column = (width - 2 * margin - dpi // 3) // 2
        paragraph(margin, y, column, height - margin, 40)
        paragraph(margin + column + dpi // 3, y, column, height - margin, 40)
    else:
        y = paragraph(margin, y, width - 2 * margin, height // 2, 14)
        if kind == 'heading and table':
            rows, cols = 6, 3
            cell_w, cell_h = (width - 2 * margin) // cols, round(body.size * 2.2)
            for r in range(rows + 1):
                draw.line([(margin, y + r * cell_h), (margin + cols * cell_w, y + r * cell_h)], fill=0, width=2)
            for c in range(cols + 1):
                draw.line([(margin + c * cell_w, y), (margin + c * cell_w, y + rows * cell_h)], fill=0, width=2)
            for r in range(rows):
                for c in range(cols):
                    text_line(margin + c * cell_w + dpi // 20, y + r * cell_h + cell_h // 4,
                              sentence(rng, cell_w * 2 // 3, body, draw), body)
            y += rows * cell_h + dpi // 3
        elif kind == 'picture':
            size = dpi * 2
            for i in range(0, size, 3):
                draw.line([(margin, y + i), (margin + size, y + size - i)], fill=rng.randrange(0, 200), width=3)
            draw.rectangle([margin, y, margin + size, y + size], outline=0, width=4)
            y += size + dpi // 3
        paragraph(margin, y, width - 2 * margin, height - margin, 30)

    angle = {'skewed 2': 2.0, 'skewed -5': -5.0}.get(kind, 0.0)
    if angle:
        page = page.rotate(angle, resample=Image.BILINEAR, fillcolor=255)
        cx, cy = width / 2, height / 2
        a = math.radians(-angle)
        turned = []
        for left, top, right, bottom in lines:
            points = [(left, top), (right, top), (left, bottom), (right, bottom)]
            xs = [cx + (x - cx) * math.cos(a) - (y - cy) * math.sin(a) for x, y in points]
            ys = [cy + (x - cx) * math.sin(a) + (y - cy) * math.cos(a) for x, y in points]
            turned.append((min(xs), min(ys), max(xs), max(ys)))
        lines = turned
    return page, lines


def matches(truth, found):
    used = set()
    hits = 0
    for line in truth:
        best, best_index = 0.0, None
        for index, box in enumerate(found):
            if index not in used:
                value = iou(line, box)
                if value > best:
                    best, best_index = value, index
        if best >= 0.5:
            used.add(best_index)
            hits += 1
    return hits, len(found) - len(used)


def tesseract_lines(path):
    # One thread per page: Tesseract's own threads only contend with each other on a shared machine.
    environment = dict(os.environ, OMP_THREAD_LIMIT='1')
    result = subprocess.run(['tesseract', str(path), 'stdout', '--psm', '3', 'hocr'], capture_output=True, text=True,
                            env=environment)
    boxes = []
    for match in re.finditer(r"class='ocr_(?:line|caption|header|textfloat)'[^>]*title=\"bbox (\d+) (\d+) (\d+) (\d+)",
                             result.stdout):
        boxes.append(tuple(int(v) for v in match.groups()))
    return boxes


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    work = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix='lines-'))
    work.mkdir(parents=True, exist_ok=True)
    rng = random.Random(22)
    pages = []
    for kind in KINDS:
        for dpi in RESOLUTIONS:
            page, lines = render(kind, dpi, rng)
            path = work / f"{kind.replace(' ', '-')}-{dpi}.png"
            page.save(path, dpi=(dpi, dpi))
            pages.append((kind, dpi, path, lines))
    output = subprocess.run([tool, 'lines', '--json'] + [str(p[2]) for p in pages], capture_output=True, text=True)
    ours = {}
    for text in output.stdout.splitlines():
        record = json.loads(text)
        ours[record['file']] = [tuple(r) for r in record.get('lines', [])]
    totals = {'lectra': [0, 0, 0], 'tesseract': [0, 0, 0]}
    print(f"{'page':<24}{'dpi':>5}{'lines':>7}{'lectra':>9}{'tesseract':>11}")
    for kind, dpi, path, lines in pages:
        row = []
        for name, found in (('lectra', ours.get(str(path), [])), ('tesseract', tesseract_lines(path))):
            hits, surplus = matches(lines, found)
            totals[name][0] += hits
            totals[name][1] += len(lines)
            totals[name][2] += surplus
            row.append(f'{100.0 * hits / max(len(lines), 1):.1f}%')
        print(f'{kind:<24}{dpi:>5}{len(lines):>7}{row[0]:>9}{row[1]:>11}', flush=True)
    for name, (hits, count, surplus) in totals.items():
        print(f'{name}: {hits}/{count} known lines found ({100.0 * hits / max(count, 1):.1f}%), {surplus} surplus boxes')


if __name__ == '__main__':
    main()
