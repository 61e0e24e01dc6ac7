#!/usr/bin/python3
"""Decode rate of our linear and stacked decoders beside zxing-cpp's, on one generated set.

usage: decode_rate.py LECTRA [WORKDIR]
  LECTRA   the lectra tool (build/bin/lectra)
  WORKDIR  where the images are written (a temporary folder by default)

zint writes every symbology (two data samples each); tests/engine/Barcode/make_barcode_image.py degrades
each symbol in every variant below; both readers get the same PNG files. A read counts when the text holds
the encoded data (check characters and start/stop letters may surround it). Prints one table: per
symbology and variant, ours/zxing-cpp as read/total, then the totals.
"""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

try:
    import zxingcpp
except ImportError:
    zxingcpp = None

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_IMAGE = os.path.join(HERE, "..", "..", "..", "tests", "engine", "Barcode", "make_barcode_image.py")

# name, zint symbology, our type bit, zxing-cpp format name (None: it does not read it), data samples
SYMBOLOGIES = [
    ("Code 39", 8, 0x1, "Code39", ["CODE39 TEST", "A1B2C3"]),
    ("Interleaved 2 of 5", 3, 0x2, "ITF", ["12345678", "0099887766"]),
    ("EAN-13", 13, 0x4, "EAN13", ["590123412345", "400638133393"]),
    ("Code 128", 20, 0x8, "Code128", ["Code 128 sample", "1234567890"]),
    ("EAN-8", 13, 0x10, "EAN8", ["9638507", "5512345"]),
    ("PDF417", 55, 0x20, "PDF417", ["Stacked 0123456789 sample", "PDF417 read rate"]),
    ("Codabar", 18, 0x40, "Codabar", ["A40156B", "C1234567D"]),
    ("UPC-E", 37, 0x80, "UPCE", ["0123456", "0654321"]),
    ("Industrial 2 of 5", 7, 0x100, None, ["123456", "9876543210"]),
    ("IATA 2 of 5", 4, 0x200, None, ["123456", "24680"]),
    ("Matrix 2 of 5", 2, 0x400, None, ["123456", "13579"]),
    ("Code 93", 25, 0x800, "Code93", ["CODE 93", "TEST93"]),
    ("Postnet", 40, 0x1000, None, ["12345", "902101234"]),
    ("GS1-128", 16, 0x2000, "Code128", ["[01]09501101530003", "[10]ABC123"]),
    ("UPC-A", 34, 0x40000, "UPCA", ["72527273070", "03600029145"]),
]

VARIANTS = [
    ("clean", []),
    ("turned 90", ["--rotate", "90"]),
    ("turned 180", ["--rotate", "180"]),
    ("tilted 4", ["--rotate", "4"]),
    ("blurred", ["--blur", "1.2"]),
    ("noisy", ["--noise", "2"]),
    ("scaled 0.6", ["--scale", "0.6"]),
]


def core(data):
    """What a correct read must contain: the data without GS1 brackets and Codabar start/stop letters."""
    text = data.replace("[", "").replace("]", "")
    if text[:1] in "ABCD" and text[-1:] in "ABCD" and text[1:-1].isdigit():
        text = text[1:-1]
    return text


def normalized(text):
    return "".join(c for c in text if c.isalnum() or c == " ")


def make(path, symbology, data, options):
    pbm = path + ".pbm"
    subprocess.run(["/usr/bin/python3", MAKE_IMAGE, pbm, "zint"] + options +
                   ["--", "-b", str(symbology), "-d", data], check=True, capture_output=True)
    Image.open(pbm).convert("L").save(path)
    os.remove(pbm)


def ours(lectra, files):
    out = subprocess.run([lectra, "barcode", "--json"] + files, capture_output=True, text=True).stdout
    texts = {}
    for line in out.splitlines():
        record = json.loads(line)
        texts[record["file"]] = [b["text"] for b in record.get("barcodes", [])]
    return texts


def theirs(path, fmt):
    if zxingcpp is None or fmt is None:
        return None
    results = zxingcpp.read_barcodes(Image.open(path), formats=getattr(zxingcpp.BarcodeFormat, fmt))
    return [r.text for r in results]


def main():
    lectra = sys.argv[1]
    workdir = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="decode-rate-")
    os.makedirs(workdir, exist_ok=True)
    jobs = []
    for s, (name, symbology, _, fmt, samples) in enumerate(SYMBOLOGIES):
        for v, (variant, options) in enumerate(VARIANTS):
            for d, data in enumerate(samples):
                path = os.path.join(workdir, "s%02d-v%d-d%d.png" % (s, v, d))
                make(path, symbology, data, options)
                jobs.append((name, variant, fmt, data, path))
    our_texts = ours(lectra, [job[4] for job in jobs])
    table = {}
    for name, variant, fmt, data, path in jobs:
        want = normalized(core(data))
        cell = table.setdefault((name, variant), [0, 0, 0, fmt is not None and zxingcpp is not None])
        cell[2] += 1
        cell[0] += any(want in normalized(t) for t in our_texts.get(path, []))
        found = theirs(path, fmt)
        if found is not None:
            cell[1] += any(want in normalized(t) for t in found)
    width = max(len(name) for name, *_ in SYMBOLOGIES)
    print("ours/zxing-cpp read of total per cell (zxing-cpp '-' where it does not read the symbology)")
    print(" " * width + " | " + " | ".join("%-11s" % v for v, _ in VARIANTS) + " | total")
    totals = [0, 0, 0, 0]
    for name, *_ in SYMBOLOGIES:
        cells = []
        row = [0, 0, 0]
        for variant, _ in VARIANTS:
            o, z, n, judged = table[(name, variant)]
            cells.append("%d/%s of %d" % (o, z if judged else "-", n))
            row[0] += o
            row[1] += z
            row[2] += n
            if judged:
                totals[1] += z
                totals[3] += o
        totals[0] += row[0]
        totals[2] += row[2]
        judged = table[(name, VARIANTS[0][0])][3]
        print("%-*s | %s | %d/%s of %d" % (width, name, " | ".join("%-11s" % c for c in cells), row[0],
                                            row[1] if judged else "-", row[2]))
    print("ours: %d of %d read; on the symbologies zxing-cpp reads: ours %d, zxing-cpp %d" %
          (totals[0], totals[2], totals[3], totals[1]))


if __name__ == "__main__":
    main()
