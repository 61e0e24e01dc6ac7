#!/usr/bin/python3
"""Page barcode rates of lectra's page search beside zxing-cpp's multi-barcode reading, on rendered pages.

usage: page_barcode_rates.py LECTRA_TOOL [WORK_DIR]

Pages come from tests/engine/ZREmbed/DA/BarcodesFinder/make_barcode_page.py: the mixed page (Code 128, QR
code, EAN-13, DataMatrix, PDF417, Code 39 turned a quarter, QR code skewed 6 degrees, among text and a
picture), the pair page, the page with a code cut by its edge, the MaxiCode page and the Postnet page, at 150, 200
and 300 dpi
and three seeds;
the text-only page counts false readings. Both read the same PNG files: `lectra barcode --page --json` and
zxingcpp.read_barcodes (in a child process: zxing-cpp may abort on a page, which then counts as no reading). A
known barcode counts as found when a reading of its symbology has its text and the centre of its rectangle
lies on the known place (zxing-cpp gives a line across a linear code, not its area). Prints the rates per page
kind and overall, and the readings that match no known barcode.
"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

RENDERER = Path(__file__).resolve().parents[3] / 'tests/engine/ZREmbed/DA/BarcodesFinder/make_barcode_page.py'
KINDS = ['mixed', 'pair', 'edge', 'maxicode', 'postnet', 'text']
RESOLUTIONS = [150, 200, 300]
SEEDS = [7, 8, 9]
ZXING_NAMES = {'Code128': 'Code 128', 'QRCode': 'QR code', 'EAN13': 'EAN-13', 'DataMatrix': 'DataMatrix',
               'PDF417': 'PDF417', 'Code39': 'Code 39', 'MaxiCode': 'MaxiCode', 'Postnet': 'Postnet'}


ZXING_CHILD = '''
import json, sys, zxingcpp
from PIL import Image
out = []
for r in zxingcpp.read_barcodes(Image.open(sys.argv[1])):
    p = r.position
    xs = [p.top_left.x, p.top_right.x, p.bottom_left.x, p.bottom_right.x]
    ys = [p.top_left.y, p.top_right.y, p.bottom_left.y, p.bottom_right.y]
    out.append([str(r.format).split('.')[-1], r.text, [min(xs), min(ys), max(xs) + 1, max(ys) + 1]])
print(json.dumps(out))
'''


def centre_inside(reading, known):
    x, y = (reading[0] + reading[2]) / 2, (reading[1] + reading[3]) / 2
    return known[0] <= x <= known[2] and known[1] <= y <= known[3]


def score(known, readings):
    """Found known barcodes and the readings that match none."""
    used, found = set(), 0
    for k in known:
        for i, r in enumerate(readings):
            if i not in used and r[0] == k['symbology'] and r[1] == k['text'] and centre_inside(r[2], k['rect']):
                used.add(i)
                found += 1
                break
    return found, len(readings) - len(used)


def lectra_readings(tool, path):
    out = subprocess.run([tool, 'barcode', '--page', '--json', str(path)], capture_output=True, text=True).stdout
    line = json.loads(out.splitlines()[0]) if out.strip() else {}
    return [(b['type'], b['text'], b['rect']) for b in line.get('barcodes', [])]


def zxing_readings(path):
    child = subprocess.run(['/usr/bin/python3', '-c', ZXING_CHILD, str(path)], capture_output=True, text=True)
    if child.returncode != 0:
        print(f'  zxing-cpp stopped on {path.name}', flush=True)
        return []
    return [(ZXING_NAMES.get(name, name), text, rect) for name, text, rect in json.loads(child.stdout)]


def main():
    tool = sys.argv[1]
    work = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix='page_barcodes_'))
    work.mkdir(parents=True, exist_ok=True)
    totals = {'lectra': [0, 0, 0], 'zxing': [0, 0, 0]}  # found, known, extra
    for kind in KINDS:
        per_kind = {'lectra': [0, 0, 0], 'zxing': [0, 0, 0]}
        for dpi in RESOLUTIONS:
            for seed in SEEDS:
                pgm, listing = work / f'{kind}-{dpi}-{seed}.pgm', work / f'{kind}-{dpi}-{seed}.json'
                subprocess.run(['/usr/bin/python3', str(RENDERER), str(pgm), str(listing), '--kind', kind, '--dpi',
                                str(dpi), '--seed', str(seed)], check=True, capture_output=True)
                png = pgm.with_suffix('.png')
                Image.open(pgm).save(png, dpi=(dpi, dpi))
                known = json.load(open(listing))['barcodes']
                for name, readings in (('lectra', lectra_readings(tool, png)), ('zxing', zxing_readings(png))):
                    found, extra = score(known, readings)
                    for counts in (per_kind[name], totals[name]):
                        counts[0] += found
                        counts[1] += len(known)
                        counts[2] += extra
                    if found < len(known) or extra:
                        missed = [k['symbology'] for k in known
                                  if score([k], readings)[0] == 0]
                        print(f'  {name:6} {kind}-{dpi}-{seed}: missed {missed}, extra {extra}', flush=True)
        print(f'{kind:6}  ' + '  '.join(f'{n} {c[0]}/{c[1]} (+{c[2]})' for n, c in per_kind.items()), flush=True)
    print('all     ' + '  '.join(f'{n} {c[0]}/{c[1]} ({100.0 * c[0] / max(c[1], 1):.1f} %, +{c[2]} extra)'
                                 for n, c in totals.items()))


if __name__ == '__main__':
    main()
