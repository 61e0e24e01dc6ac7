#!/usr/bin/python3
"""The layout subcommands on the scanned page: lines and layout give well-formed rectangles inside the page,
the page's four text lines are found, every line of the layout is one of the page's text lines with its words
inside it from left to right, and usage errors are refused. A line of four words rendered with a Debian font
comes out as four words, and the cells of a rendered ruled table are read row by row, each row from left to
right. On a small page holding only a ruled table of short words, the words of every cell are kept, also
those no taller than a lower-case letter and those of one letter."""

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


def check_rendered_table(scratch):
    """Each row's cells start with letters of different heights, rising from left to right, so an order
    by the tops of the lines would read the row backwards."""
    page = os.path.join(scratch, 'table.png')
    dpi, rows, texts = 150, 4, ['a common reason', 'Data in rows', 'The Table Heads']
    image = Image.new('L', (1240, 877), 255)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf', round(11 * dpi / 72))
    y = dpi
    for _ in range(4):
        draw.text((dpi, y), 'the page layout of a table between lines of text within the method', fill=0, font=font)
        y += round(font.size * 1.45)
    y += font.size
    cell_w, cell_h = (1240 - 2 * dpi) // len(texts), round(font.size * 2.2)
    for r in range(rows + 1):
        draw.line([(dpi, y + r * cell_h), (dpi + len(texts) * cell_w, y + r * cell_h)], fill=0, width=2)
    for c in range(len(texts) + 1):
        draw.line([(dpi + c * cell_w, y), (dpi + c * cell_w, y + rows * cell_h)], fill=0, width=2)
    cells = []
    for r in range(rows):
        for c, text in enumerate(texts):
            cells.append((dpi + c * cell_w, y + r * cell_h, dpi + (c + 1) * cell_w, y + (r + 1) * cell_h))
            draw.text((cells[-1][0] + dpi // 20, cells[-1][1] + cell_h // 4), text, fill=0, font=font)
    image.save(page, dpi=(dpi, dpi))
    status, stdout = run('layout', '--json', page)
    blocks = [block['rect'] for block in json_lines(stdout)[0].get('blocks', [])]
    # The cell that holds each block's centre, in the order of the blocks.
    order = []
    for left, top, right, bottom in blocks:
        x, y = (left + right) / 2, (top + bottom) / 2
        order += [k for k, cell in enumerate(cells) if cell[0] <= x < cell[2] and cell[1] <= y < cell[3]]
    check(status == 0 and order == list(range(len(cells))), f'table cells in reading order: {order} from {blocks}')


def check_small_ruled_table(scratch):
    texts = ['x', 'cde', 'x1', 'Qty', 'one', 'two', 'Sum', '7', 'top', 'end', 'row', 'A9']
    for dpi in (200, 300):
        font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', round(7 * dpi / 72))
        page = os.path.join(scratch, f'small-table-{dpi}.png')
        image = Image.new('L', (round(1.8 * dpi), round(0.9 * dpi)), 255)
        draw = ImageDraw.Draw(image)
        margin, cell_w, cell_h = dpi // 10, (image.width - dpi // 5) // 4, (image.height - dpi // 5) // 3
        for r in range(4):
            draw.line([(margin, margin + r * cell_h), (margin + 4 * cell_w, margin + r * cell_h)], fill=0, width=2)
        for c in range(5):
            draw.line([(margin + c * cell_w, margin), (margin + c * cell_w, margin + 3 * cell_h)], fill=0, width=2)
        cells = []
        for k, text in enumerate(texts):
            r, c = divmod(k, 4)
            cells.append((margin + c * cell_w, margin + r * cell_h, margin + (c + 1) * cell_w, margin + (r + 1) * cell_h))
            draw.text((cells[-1][0] + cell_w // 4, cells[-1][1] + cell_h // 3), text, fill=0, font=font)
        image.save(page, dpi=(dpi, dpi))
        status, stdout = run('layout', '--json', page)
        found = set()
        for block in json_lines(stdout)[0].get('blocks', []):
            for line in block['lines']:
                for left, top, right, bottom in line['words']:
                    x, y = (left + right) / 2, (top + bottom) / 2
                    found |= {k for k, cell in enumerate(cells) if cell[0] <= x < cell[2] and cell[1] <= y < cell[3]}
        missed = [texts[k] for k in range(len(texts)) if k not in found]
        check(status == 0 and not missed, f'small ruled table at {dpi} dpi: cells {missed} lost')


with tempfile.TemporaryDirectory() as scratch:
    check_layout(scratch, os.path.join(DATA, 'scanned-page.tif'), os.path.join(scratch, 'missing.png'))
    check_rendered_words(scratch)
    check_rendered_table(scratch)
    check_small_ruled_table(scratch)
finish()
