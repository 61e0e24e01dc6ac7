#!/usr/bin/python3
"""Decode rates of every symbology beside zxing-cpp's, on one generated set of images.

usage: decode_rates.py LECTRA [--family linear|matrix|square ...] [--workdir DIR]
  LECTRA     the lectra tool (build/bin/lectra)
  --family   the symbol families to run (all three by default):
             linear  the linear codes and PDF417 (zint, two data samples each), binary images
             matrix  DataMatrix (dmtxwrite) and MaxiCode (zint), binary images
             square  Aztec (zint), QR and Micro QR (qrencode), grey images
  --workdir  where the images are written (a temporary folder by default)

tests/engine/Barcode/make_barcode_image.py writes each symbol in every variant of its family; both readers
get the same PNG files. A linear read counts when the text holds the encoded data (check characters and
start/stop letters may surround it), the others when the text equals it (MaxiCode modes 2 and 3: when it
ends with the secondary message). Prints per symbology and variant ours/zxing-cpp of total ("-" where
zxing-cpp does not read the symbology), then the totals per symbology.
"""
import argparse
import json
import os
import random
import subprocess
import tempfile
import warnings

from PIL import Image

import zxingcpp

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_IMAGE = os.path.join(HERE, "..", "..", "..", "tests", "engine", "Barcode", "make_barcode_image.py")

# name, zint symbology, zxing-cpp format (None: it does not read it), data samples
LINEAR = [
    ("Code 39", 8, "Code39", ["CODE39 TEST", "A1B2C3"]),
    ("Interleaved 2 of 5", 3, "ITF", ["12345678", "0099887766"]),
    ("EAN-13", 13, "EAN13", ["590123412345", "400638133393"]),
    ("Code 128", 20, "Code128", ["Code 128 sample", "1234567890"]),
    ("EAN-8", 13, "EAN8", ["9638507", "5512345"]),
    ("PDF417", 55, "PDF417", ["Stacked 0123456789 sample", "PDF417 read rate"]),
    ("Codabar", 18, "Codabar", ["A40156B", "C1234567D"]),
    ("UPC-E", 37, "UPCE", ["0123456", "0654321"]),
    ("Industrial 2 of 5", 7, None, ["123456", "9876543210"]),
    ("IATA 2 of 5", 4, None, ["123456", "24680"]),
    ("Matrix 2 of 5", 2, None, ["123456", "13579"]),
    ("Code 93", 25, "Code93", ["CODE 93", "TEST93"]),
    ("Postnet", 40, None, ["12345", "902101234"]),
    ("GS1-128", 16, "Code128", ["[01]09501101530003", "[10]ABC123"]),
    ("UPC-A", 34, "UPCA", ["72527273070", "03600029145"]),
]

VARIANTS = {
    "linear": [("clean", []), ("turned 90", ["--rotate", "90"]), ("turned 180", ["--rotate", "180"]),
               ("tilted 4", ["--rotate", "4"]), ("blurred", ["--blur", "1.2"]), ("noisy", ["--noise", "2"]),
               ("scaled 0.6", ["--scale", "0.6"])],
    "matrix": [("clean", []), ("turned 90", ["--rotate", "90"]), ("turned 180", ["--rotate", "180"]),
               ("turned 270", ["--rotate", "270"]), ("tilted 3", ["--rotate", "3"]),
               ("tilted -6", ["--rotate", "-6"]), ("scaled 0.6", ["--scale", "0.6"]),
               ("scaled 1.7", ["--scale", "1.7"]), ("blurred 0.8", ["--blur", "0.8"]), ("noisy 1", ["--noise", "1"])],
    "square": [("clean", []), ("turned 90", ["--rotate", "90"]), ("turned 180", ["--rotate", "180"]),
               ("tilted 4", ["--rotate", "4"]), ("tilted -7", ["--rotate", "-7"]), ("scaled 0.6", ["--scale", "0.6"]),
               ("blurred 1.0", ["--blur", "1.0"]), ("speckled 1", ["--noise", "1"])],
}
FAMILY_OPTIONS = {"linear": [], "matrix": [], "square": ["--grey", "--margin", "16"]}

DM_SIZES = [("10x10", 3), ("14x14", 8), ("18x18", 18), ("24x24", 36), ("32x32", 62), ("44x44", 144),
            ("64x64", 280), ("8x18", 5), ("12x26", 16), ("16x48", 49)]
SQUARE_TEXTS = ["Lectra 0123456789 decode rate", "Rate 42", "1234"]
# qrencode takes -v as the smallest version: a Micro QR text that fills its size keeps the size.
MICRO_TEXTS = {1: "12345", 2: "0123456789", 3: "01234567890123456789", 4: "0123456789012345678901234567890"}


def normalized(text):
    return "".join(c for c in text if c.isalnum() or c == " ")


def linear_core(data):
    """What a correct linear read must contain: the data without GS1 brackets and Codabar start/stop letters."""
    text = data.replace("[", "").replace("]", "")
    if text[:1] in "ABCD" and text[-1:] in "ABCD" and text[1:-1].isdigit():
        text = text[1:-1]
    return normalized(text)


def symbols(family):
    """(symbology, encoder, encoder arguments or a list of candidates, match) per symbol of the family; a
    match takes a read text and tells whether it is right."""
    if family == "linear":
        for name, symbology, fmt, samples in LINEAR:
            for data in samples:
                want = linear_core(data)
                yield name, fmt, "zint", [["-b", str(symbology), "-d", data]], lambda t, w=want: w in normalized(t)
    elif family == "matrix":
        rnd = random.Random(11)
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -./"
        for size, words in DM_SIZES:
            text = "".join(rnd.choice(alphabet) for _ in range(max(2, min(words - 1, 60))))
            yield "DataMatrix", "*", "dmtxwrite", [["-d", "4", "-m", "8", "-s", size, text]], \
                lambda t, w=text: t == w
        for mode in [2, 3, 4, 5, 6]:
            text = "".join(rnd.choice(alphabet) for _ in range(30))
            args = ["-b", "57", "--mode=%d" % mode]
            args += {2: ["--primary=152382802840001"], 3: ["--primary=B1050056999"]}.get(mode, [])
            suffix = mode in (2, 3)
            yield "MaxiCode", "*", "zint", [args + ["-d", text]], \
                lambda t, w=text, s=suffix: t == w or (s and t.endswith("\x1d" + w))
    else:
        for size in [1, 2, 3, 4, 5, 8, 12, 20]:
            yield "Aztec", "*", "zint", \
                [["-b", "92", "--vers=%d" % size, "--scale=2", "-d", t] for t in SQUARE_TEXTS], None
        for size in [1, 3, 5, 10]:
            yield "QR", "*", "qrencode", [["-s", "4", "-m", "4", "-v", str(size), t] for t in SQUARE_TEXTS], None
        for size in [1, 2, 3, 4]:
            yield "Micro QR", "*", "qrencode", \
                [["-M", "-l", "L", "-s", "5", "-m", "2", "-v", str(size), MICRO_TEXTS[size]]], None


def make(path, encoder, options, arguments):
    pnm = path + ".pnm"
    result = subprocess.run(["/usr/bin/python3", MAKE_IMAGE, pnm, encoder] + options + ["--"] + arguments,
                            capture_output=True)
    if result.returncode != 0:
        return False
    Image.open(pnm).convert("L").save(path)
    os.remove(pnm)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lectra")
    parser.add_argument("--family", action="append", choices=list(VARIANTS))
    parser.add_argument("--workdir")
    options = parser.parse_args()
    # qrencode writes palette PNGs whose transparency PIL warns about on every conversion.
    warnings.simplefilter("ignore")
    workdir = options.workdir or tempfile.mkdtemp(prefix="decode-rates-")
    os.makedirs(workdir, exist_ok=True)
    cases = []
    for family in options.family or list(VARIANTS):
        for number, (name, fmt, encoder, candidates, match) in enumerate(symbols(family)):
            for v, (variant, degrade) in enumerate(VARIANTS[family]):
                path = os.path.join(workdir, "%s-%03d-v%d.png" % (family, number, v))
                # The square codes: the first text the size holds (the encoder refuses the longer ones).
                for arguments in candidates:
                    if make(path, encoder, FAMILY_OPTIONS[family] + degrade, arguments):
                        break
                else:
                    continue
                expected = match or (lambda t, w=arguments[-1]: t == w)
                cases.append((name, variant, fmt, path, expected))
    output = subprocess.run([options.lectra, "barcode", "--json"] + [c[3] for c in cases], capture_output=True,
                            text=True).stdout
    ours = {}
    for line in output.splitlines():
        record = json.loads(line)
        ours[record["file"]] = [b.get("text", "") for b in record.get("barcodes", [])]
    table = {}
    for name, variant, fmt, path, expected in cases:
        cell = table.setdefault((name, variant), [0, 0, 0, fmt is not None])
        cell[0] += 1
        cell[1] += any(expected(t) for t in ours.get(path, []))
        if fmt is not None:
            # "*": every format zxing-cpp knows (its Python module spells some formats unlike its C++ one).
            image = Image.open(path)
            found = zxingcpp.read_barcodes(image) if fmt == "*" else \
                zxingcpp.read_barcodes(image, formats=getattr(zxingcpp.BarcodeFormat, fmt))
            cell[2] += any(expected(r.text) for r in found)
    print("%-19s %-12s %5s %6s %6s" % ("symbology", "variant", "total", "ours", "zxing"))
    totals = {}
    for (name, variant), (count, our, their, judged) in table.items():
        print("%-19s %-12s %5d %6d %6s" % (name, variant, count, our, their if judged else "-"))
        total = totals.setdefault(name, [0, 0, 0, judged])
        for i, value in enumerate((count, our, their)):
            total[i] += value
    for name, (count, our, their, judged) in totals.items():
        print("%-19s %-12s %5d %6d %6s" % (name, "all", count, our, their if judged else "-"))


if __name__ == "__main__":
    main()
