#!/usr/bin/python3
"""The layout subcommands on the scanned page: lines and layout give well-formed rectangles inside the page,
the page's four text lines are found, every line of the layout is one of the page's text lines with its words
inside it from left to right, and usage errors are refused. A line of four words rendered with a Debian font
comes out as four words."""

import os
import tempfile

from PIL import Image, ImageDraw, ImageFont

from lectra_check import DATA, check, finish, json_lines, run


# The text lines of the scanned page (its ink, row by row); the rule below them is no text line.
SCANNED_LINES = [(42, 64, 283, 80), (42, 118, 314, 133), (40, 148, 259, 162), (42, 178, 225, 193)]


def iou(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    if w <= 0 or h <= 0:
        return 0.0
    inter = w * h
    return inter / ((a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter)


def is_rect(value, width, height):
    return (isinstance(value, list) and len(value) == 4 and all(isinstance(v, int) for v in value)
            and 0 <= value[0] < value[2] <= width and 0 <= value[1] < value[3] <= height)


def check_words(line):
    """Every word lies inside its line, and the words follow each other from left to right."""
    left, top, right, bottom = line['rect']
    words = line.get('words')
    check(isinstance(words, list) and all(is_rect(w, right, bottom) for w in words), f'words: {line}')
    check(all(left <= w[0] and top <= w[1] for w in words), f'words outside their line: {line}')
    check(all(a[2] <= b[0] for a, b in zip(words, words[1:])), f'words out of order: {line}')


def check_rendered_words(scratch):
    page = os.path.join(scratch, 'words.png')
    image = Image.new('L', (800, 200), 255)
    font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 50)
    ImageDraw.Draw(image).text((40, 60), 'Quick brown fox jumps', font=font, fill=0)
    image.save(page, dpi=(300, 300))
    status, stdout = run('layout', '--json', page)
    found = json_lines(stdout)[0]
    check(status == 0 and isinstance(found.get('blocks'), list), f'layout of the rendered line: {found}')
    for block in found.get('blocks', []):
        for line in block['lines']:
            check_words(line)
            check(len(line['words']) == 4, f'the rendered line has four words: {line}')


def check_layout(scratch, page, missing):
    width, height = Image.open(page).size
    status, stdout = run('lines', '--json', page, missing)
    objects = json_lines(stdout)
    check(status == 2 and len(objects) == 2 and 'error' in objects[1], f'lines with a missing file: {stdout!r}')
    lines = objects[0].get('lines')
    check(objects[0].get('file') == page and isinstance(lines, list), f'lines: {objects[0]}')
    check(all(is_rect(r, width, height) for r in lines), f'line rectangles outside the page: {lines}')
    missed = [known for known in SCANNED_LINES if not any(iou(known, r) >= 0.5 for r in lines)]
    check(not missed and len(lines) == len(SCANNED_LINES), f'text lines {missed} not found among {lines}')

    status, stdout = run('layout', '--json', page)
    found = json_lines(stdout)[0]
    blocks = found.get('blocks')
    check(status == 0 and isinstance(blocks, list), f'layout: {found}')
    for block in blocks:
        check(set(block) == {'rect', 'lines'}, f'block keys: {block}')
        for line in block['lines']:
            check(line.get('rect') in lines, f'layout line not among the lines: {line}')
            check_words(line)

    blank = os.path.join(scratch, 'blank.png')
    Image.new('L', (400, 300), 255).save(blank)
    status, stdout = run('lines', '--json', blank)
    check(status == 0 and json_lines(stdout)[0] == {'file': blank, 'lines': []}, f'lines on a blank page: {stdout!r}')
    status, stdout = run('layout', '--json', blank)
    check(status == 0 and json_lines(stdout)[0] == {'file': blank, 'blocks': []}, f'layout on a blank page: {stdout!r}')

    status, _ = run('lines')
    check(status == 1, 'lines without a file is a usage error')
    status, _ = run('layout', '--flags', 'x', page)
    check(status == 1, 'layout with a bad flag value is a usage error')


with tempfile.TemporaryDirectory() as scratch:
    check_layout(scratch, os.path.join(DATA, 'scanned-page.tif'), os.path.join(scratch, 'missing.png'))
    check_rendered_words(scratch)
finish()
