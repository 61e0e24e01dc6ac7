#!/usr/bin/python3
"""Decode rates of Data Matrix and MaxiCode beside zxing-cpp, on one generated set.

usage: matrix_decode_rates.py [LECTRA]   (default: build/bin/lectra)

Symbols are written by dmtxwrite and zint, degraded by make_barcode_image.py (turned, tilted, scaled,
blurred, speckled), saved as PNG, then read by `lectra barcode --json` and by zxing-cpp's Python module.
A reading counts when its text equals the encoded text (MaxiCode modes 2 and 3: when it ends with the
secondary message). Prints one line per symbology and variant, and the totals.
"""
import json
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image
import zxingcpp

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE = os.path.join(HERE, "make_barcode_image.py")

VARIANTS = [
    ("clean", []),
    ("rot90", ["--rotate", "90"]),
    ("rot180", ["--rotate", "180"]),
    ("rot270", ["--rotate", "270"]),
    ("tilt3", ["--rotate", "3"]),
    ("tilt-6", ["--rotate", "-6"]),
    ("scale0.6", ["--scale", "0.6"]),
    ("scale1.7", ["--scale", "1.7"]),
    ("blur0.8", ["--blur", "0.8"]),
    ("noise1", ["--noise", "1"]),
]

# Data Matrix sizes and the ASCII data words they hold.
DM_SIZES = [("10x10", 3), ("14x14", 8), ("18x18", 18), ("24x24", 36), ("32x32", 62), ("44x44", 144),
            ("64x64", 280), ("8x18", 5), ("12x26", 16), ("16x48", 49)]
MAXI_MODES = [2, 3, 4, 5, 6]


def random_text(rnd, length):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -./"
    return "".join(rnd.choice(alphabet) for _ in range(length))


def symbols():
    """(symbology, name, encoder, encoder args, expected text, match-suffix flag)."""
    rnd = random.Random(11)
    for size, words in DM_SIZES:
        text = random_text(rnd, max(2, min(words - 1, 60)))
        yield "DataMatrix", size, "dmtxwrite", ["-d", "4", "-m", "8", "-s", size, text], text, False
    for mode in MAXI_MODES:
        text = random_text(rnd, 30)
        args = ["-b", "57", "--mode=%d" % mode]
        if mode == 2:
            args.append("--primary=152382802840001")
        elif mode == 3:
            args.append("--primary=B1050056999")
        yield "MaxiCode", "mode%d" % mode, "zint", args + ["-d", text], text, mode in (2, 3)


def matches(found, expected, suffix):
    return found == expected or (suffix and found.endswith("\x1d" + expected))


def main():
    lectra = sys.argv[1] if len(sys.argv) > 1 else "build/bin/lectra"
    with tempfile.TemporaryDirectory() as folder:
        cases = []
        for symbology, name, encoder, args, text, suffix in symbols():
            for variant, options in VARIANTS:
                pbm = os.path.join(folder, "%s-%s-%s.pbm" % (symbology, name, variant))
                subprocess.run([MAKE, pbm, encoder] + options + ["--"] + args, check=True)
                png = pbm[:-4] + ".png"
                Image.open(pbm).convert("L").save(png)
                cases.append((symbology, variant, png, text, suffix))
        output = subprocess.run([lectra, "barcode", "--json"] + [c[2] for c in cases], capture_output=True,
                                text=True).stdout
        ours = {}
        for line in output.splitlines():
            record = json.loads(line)
            ours[record["file"]] = [b["text"] for b in record.get("barcodes", [])]
        table = {}
        for symbology, variant, png, text, suffix in cases:
            theirs = [r.text for r in zxingcpp.read_barcodes(Image.open(png))]
            row = table.setdefault((symbology, variant), [0, 0, 0])
            row[0] += 1
            row[1] += any(matches(t, text, suffix) for t in ours.get(png, []))
            row[2] += any(matches(t, text, suffix) for t in theirs)
    print("%-11s %-9s %5s %7s %7s" % ("symbology", "variant", "count", "lectra", "zxing"))
    totals = {}
    for (symbology, variant), (count, our, their) in table.items():
        print("%-11s %-9s %5d %7d %7d" % (symbology, variant, count, our, their))
        total = totals.setdefault(symbology, [0, 0, 0])
        for i, value in enumerate((count, our, their)):
            total[i] += value
    for symbology, (count, our, their) in totals.items():
        print("%-11s %-9s %5d %6.0f%% %6.0f%%" % (symbology, "all", count, 100.0 * our / count, 100.0 * their / count))


if __name__ == "__main__":
    main()
