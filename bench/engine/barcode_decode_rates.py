#!/usr/bin/python3
"""Decode rates of Aztec, QR and Micro QR beside zxing-cpp, on one generated set of grey images.

usage: barcode_decode_rates.py LECTRA_TOOL [WORK_DIR]

Symbols come from zint (Aztec, compact and full) and qrencode (QR, Micro QR) in several sizes, each clean,
turned, tilted, scaled down, blurred and speckled. Both readers get the same PNG files; a reading counts
when its text equals the encoded text. Prints one row per symbology and variant, then the totals.
"""
import json
import random
import subprocess
import sys
import tempfile
import warnings
from collections import OrderedDict
from pathlib import Path

import zxingcpp
from PIL import Image, ImageFilter, ImageOps

VARIANTS = OrderedDict([
    ("clean", {}),
    ("turned 90", {"rotate": 90}),
    ("turned 180", {"rotate": 180}),
    ("tilted 4", {"rotate": 4}),
    ("tilted -7", {"rotate": -7}),
    ("scaled 0.6", {"scale": 0.6}),
    ("blurred 1.0", {"blur": 1.0}),
    ("speckled 1%", {"noise": 1.0}),
])

TEXTS = ["Lectra 0123456789 decode rate", "Rate 42", "1234"]
# qrencode takes -v as the smallest version: a Micro QR text that fills its size keeps the size.
MICRO_TEXTS = {1: "12345", 2: "0123456789", 3: "01234567890123456789", 4: "0123456789012345678901234567890"}


def encode(kind, size, text, png):
    if kind == "Aztec":
        command = ["zint", "-b", "92", "--vers=%d" % size, "--scale=2", "--filetype=PNG", "-o", png, "-d", text]
    elif kind == "QR":
        command = ["qrencode", "-s", "4", "-m", "4", "-v", str(size), "-o", png, text]
    else:
        command = ["qrencode", "-M", "-l", "L", "-s", "5", "-m", "2", "-v", str(size), "-o", png, text]
    return subprocess.run(command, capture_output=True).returncode == 0 and Path(png).exists()


def degrade(source, target, options):
    image = ImageOps.expand(Image.open(source).convert("L"), 16, fill=255)
    if "scale" in options:
        f = options["scale"]
        image = image.resize((int(image.width * f), int(image.height * f)), Image.BILINEAR)
    if "rotate" in options:
        image = image.rotate(options["rotate"], resample=Image.BILINEAR, expand=True, fillcolor=255)
    if "blur" in options:
        image = image.filter(ImageFilter.GaussianBlur(options["blur"]))
    if "noise" in options:
        rnd = random.Random(3)
        pixels = image.load()
        for _ in range(int(image.width * image.height * options["noise"] / 100)):
            x, y = rnd.randrange(image.width), rnd.randrange(image.height)
            pixels[x, y] = 255 - pixels[x, y]
    image.save(target)


def zxing_reads(path, text):
    results = zxingcpp.read_barcodes(Image.open(path))
    return any(r.text == text for r in results)


def main():
    # qrencode writes palette PNGs whose transparency PIL warns about on every conversion.
    warnings.simplefilter("ignore")
    tool = sys.argv[1]
    work = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(tempfile.mkdtemp(prefix="rates"))
    work.mkdir(parents=True, exist_ok=True)
    sets = [("Aztec", [1, 2, 3, 4, 5, 8, 12, 20]), ("QR", [1, 3, 5, 10]), ("Micro QR", [1, 2, 3, 4])]
    cases = []
    for kind, sizes in sets:
        for size in sizes:
            clean = work / ("%s-%d.png" % (kind.replace(" ", ""), size))
            texts = [MICRO_TEXTS[size]] if kind == "Micro QR" else TEXTS
            text = next((t for t in texts if encode(kind, size, t, str(clean))), None)
            if text is None:
                continue
            for variant, options in VARIANTS.items():
                path = work / ("%s-%d-%s.png" % (kind.replace(" ", ""), size, variant.replace(" ", "").replace("%", "")))
                degrade(clean, path, options)
                cases.append((kind, variant, str(path), text))
    output = subprocess.run([tool, "barcode", "--json"] + [c[2] for c in cases], capture_output=True, text=True).stdout
    ours = {}
    for line in output.splitlines():
        record = json.loads(line)
        ours[record["file"]] = [b.get("text") for b in record.get("barcodes", [])]
    table = OrderedDict()
    for kind, variant, path, text in cases:
        row = table.setdefault((kind, variant), [0, 0, 0])
        row[0] += 1
        row[1] += text in ours.get(path, [])
        row[2] += zxing_reads(path, text)
    print("%-9s %-12s %7s %7s" % ("symbology", "variant", "lectra", "zxing"))
    totals = OrderedDict()
    for (kind, variant), (n, a, z) in table.items():
        print("%-9s %-12s %3d/%-3d %3d/%-3d" % (kind, variant, a, n, z, n))
        t = totals.setdefault(kind, [0, 0, 0])
        t[0] += n
        t[1] += a
        t[2] += z
    for kind, (n, a, z) in totals.items():
        print("%-9s %-12s %3d/%-3d %3d/%-3d" % (kind, "all", a, n, z, n))


if __name__ == "__main__":
    main()
