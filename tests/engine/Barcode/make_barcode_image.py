#!/usr/bin/python3
"""Writes a barcode made by an independent encoder as a binary PBM, optionally degraded.

usage: make_barcode_image.py OUT.pbm ENCODER [options] -- ENCODER-ARGS...
  ENCODER: zint, qrencode or dmtxwrite (its own arguments follow "--"; the output file is added here)
  --rotate DEG   turn by DEG degrees (white fill)
  --scale F      resize by F
  --blur R       Gaussian blur of radius R
  --noise P      flip P percent of the pixels (fixed seed)
  --margin N     white border of N pixels
  --grey         keep the grey levels (a PGM) instead of thresholding at half
  --photo        no barcode: a smooth random grey picture
"""
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageFilter, ImageOps


def main():
    args = sys.argv[1:]
    out = args.pop(0)
    encoder = args.pop(0)
    split = args.index("--") if "--" in args else len(args)
    options, encoder_args = args[:split], args[split + 1:]
    opts = {}
    while options:
        key = options.pop(0)
        opts[key] = True if key in ("--photo", "--grey") else float(options.pop(0))
    if opts.get("--photo"):
        rnd = random.Random(5)
        image = Image.new("L", (16, 12))
        image.putdata([rnd.randrange(256) for _ in range(16 * 12)])
        image = image.resize((320, 240), Image.BICUBIC)
    else:
        with tempfile.NamedTemporaryFile(suffix=".png") as png:
            if encoder == "zint":
                command = ["zint", "--filetype=PNG", "-o", png.name] + encoder_args
            elif encoder == "qrencode":
                command = ["qrencode", "-t", "PNG", "-o", png.name] + encoder_args
            else:
                command = ["dmtxwrite", "-o", png.name] + encoder_args[:-1]
            stdin = encoder_args[-1].encode() if encoder == "dmtxwrite" else None
            subprocess.run(command, check=True, input=stdin, capture_output=True)
            image = Image.open(png.name).convert("L")
    margin = int(opts.get("--margin", 10))
    image = ImageOps.expand(image, margin, fill=255)
    if "--scale" in opts:
        f = opts["--scale"]
        image = image.resize((max(1, int(image.width * f)), max(1, int(image.height * f))), Image.BILINEAR)
    if "--rotate" in opts:
        image = image.rotate(opts["--rotate"], resample=Image.BILINEAR, expand=True, fillcolor=255)
    if "--blur" in opts:
        image = image.filter(ImageFilter.GaussianBlur(opts["--blur"]))
    bits = image if opts.get("--grey") else image.point(lambda v: 0 if v < 128 else 255).convert("1")
    if "--noise" in opts:
        rnd = random.Random(1)
        pixels = bits.load()
        count = int(bits.width * bits.height * opts["--noise"] / 100)
        for _ in range(count):
            x, y = rnd.randrange(bits.width), rnd.randrange(bits.height)
            pixels[x, y] = 255 - pixels[x, y]
    bits.save(out, "PPM")


if __name__ == "__main__":
    main()
