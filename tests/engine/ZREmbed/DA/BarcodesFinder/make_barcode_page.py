#!/usr/bin/python3
"""Renders a page with barcodes among text and a picture, and lists where each barcode lies.

usage: make_barcode_page.py OUT.pgm OUT.json|OUT.txt [--kind KIND] [--dpi N] [--size WxH] [--seed N]
  KIND: mixed (Code 128, QR code, EAN-13, DataMatrix, PDF417, Code 39 turned a quarter, QR code skewed
        by 6 degrees), pair (one Code 128 and one QR code), edge (a QR code cut by the right page edge
        beside a whole one), maxicode (a MaxiCode among text), postnet (an address block with a Postnet
        code of mail size under it), text (no barcode)
  --size WxH  page size in inches (default 8.27x11.69, A4)

The page is 8-bit grey (ink 20 on paper 235). The JSON lists {"symbology", "mask", "text", "rect"} per
barcode: the rectangle (left, top, right, bottom; right and bottom exclusive) of the symbol's ink on the
page, clipped to the page. A .txt list holds one line per barcode: mask left top right bottom text.
"""
import json
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont, ImageOps

FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf'
WORDS = ('invoice parcel amount total shipping address order number date customer reference payment '
         'delivery item quantity price tax account service bank transfer due balance note').split()

# (symbology name, type bit, encoder, encoder arguments, text)
SYMBOLS = {
    'code128': ('Code 128', 0x8, 'zint', ['-b', '20', '--notext'], 'PARCEL-2024-0815'),
    'qr': ('QR code', 0x20000, 'qrencode', ['-l', 'M'], 'https://example.org/invoice/4711'),
    'ean13': ('EAN-13', 0x4, 'zint', ['-b', '13', '--notext'], '4006381333931'),
    'datamatrix': ('DataMatrix', 0x10000, 'zint', ['-b', '71', '--square'], 'Lot 42 / Batch 7'),
    'pdf417': ('PDF417', 0x20, 'zint', ['-b', '55'], 'Stacked page sample 0123456789'),
    'code39': ('Code 39', 0x1, 'zint', ['-b', '8', '--notext'], 'ROUTE 66'),
    'qr2': ('QR code', 0x20000, 'qrencode', ['-l', 'M'], 'Second code on the page'),
    'maxicode': ('MaxiCode', 0x80000, 'zint', ['-b', '57'], 'Parcel 0815 to Koeln'),
    'postnet': ('Postnet', 0x1000, 'zint', ['-b', '40', '--compliantheight'], '902101234'),
}


def encode(key, module, scale=None):
    name, mask, encoder, args, text = SYMBOLS[key]
    with tempfile.NamedTemporaryFile(suffix='.png') as png:
        if encoder == 'zint':
            command = ['zint', '--filetype=PNG', '--scale', str(scale or module / 2), '-o', png.name] + args + ['-d',
                                                                                                          text]
        else:
            command = ['qrencode', '-t', 'PNG', '-s', str(module), '-m', '0', '-o', png.name] + args + [text]
        subprocess.run(command, check=True, capture_output=True)
        image = Image.open(png.name).convert('L')
    # Crop to the ink: the known rectangle is the symbol itself.
    return ImageOps.invert(ImageOps.invert(image).crop(ImageOps.invert(image).getbbox())), name, mask, text


def paste(page, symbol, left, top, angle, known, name, mask, text):
    if angle:
        symbol = symbol.rotate(angle, resample=Image.BICUBIC, expand=True, fillcolor=255)
    box = ImageOps.invert(symbol).getbbox()
    page.paste(symbol, (left, top))
    rect = [left + box[0], top + box[1], min(left + box[2], page.width), min(top + box[3], page.height)]
    known.append({'symbology': name, 'mask': mask, 'text': text, 'rect': rect})
    return rect


def text_block(draw, rnd, left, top, width, lines, size):
    font = ImageFont.truetype(FONT, size)
    for i in range(lines):
        words, line = [], ''
        while True:
            word = rnd.choice(WORDS)
            if draw.textlength(line + ' ' + word, font=font) > width:
                break
            line = (line + ' ' + word).strip()
        draw.text((left, top + i * size * 3 // 2), line, fill=20, font=font)


def picture(page, rnd, left, top, width, height):
    small = Image.new('L', (8, 6))
    small.putdata([rnd.randrange(40, 220) for _ in range(48)])
    page.paste(small.resize((width, height), Image.BICUBIC), (left, top))


def main():
    args = sys.argv[1:]
    out, out_json = args[0], args[1]
    opts = dict(zip(args[2::2], args[3::2]))
    kind = opts.get('--kind', 'mixed')
    dpi = int(opts.get('--dpi', 300))
    width_in, height_in = (float(v) for v in opts.get('--size', '8.27x11.69').split('x'))
    rnd = random.Random(int(opts.get('--seed', 7)))
    page = Image.new('L', (round(width_in * dpi), round(height_in * dpi)), 235)
    draw = ImageDraw.Draw(page)
    u = dpi / 100  # page units of 1/100 inch
    module = max(2, round(dpi / 75))  # about 0.33 mm modules
    text_size = round(dpi * 11 / 72)
    known = []

    def at(x, y):
        return round(x * u), round(y * u)

    text_block(draw, rnd, *at(40, 30), round(page.width - 80 * u), 3, text_size)
    if kind == 'pair':
        symbol, name, mask, text = encode('code128', module)
        paste(page, symbol, *at(40, 110), 0, known, name, mask, text)
        symbol, name, mask, text = encode('qr', module)
        paste(page, symbol, *at(round(width_in * 100) - 200, 100), 0, known, name, mask, text)
        text_block(draw, rnd, *at(40, 260), round(page.width - 80 * u), 4, text_size)
    elif kind == 'maxicode':
        # zint's scale 1 draws a MaxiCode about 300 pixels wide.
        symbol, name, mask, text = encode('maxicode', module, max(0.5, dpi / 200))
        paste(page, symbol, *at(round(width_in * 100) // 2, 110), 0, known, name, mask, text)
        text_block(draw, rnd, *at(40, 110), round(page.width / 2 - 80 * u), 6, text_size)
    elif kind == 'postnet':
        # Mail size: bars 1/22 inch apart (zint draws them 4 pixels apart at scale 1).
        text_block(draw, rnd, *at(300, 110), round(300 * u), 3, text_size)
        symbol, name, mask, text = encode('postnet', module, dpi / 88)
        paste(page, symbol, *at(300, 200), 0, known, name, mask, text)
        text_block(draw, rnd, *at(40, 300), round(page.width - 80 * u), 4, text_size)
    elif kind == 'edge':
        symbol, name, mask, text = encode('qr', module)
        paste(page, symbol, *at(40, 110), 0, known, name, mask, text)
        # Half of the second code lies beyond the right edge: it is not readable, but must not hurt.
        second = encode('qr2', module)
        page.paste(second[0], (page.width - second[0].width // 2, round(110 * u)))
        text_block(draw, rnd, *at(40, 260), round(page.width - 80 * u), 4, text_size)
    elif kind == 'mixed':
        left_col, right_col = 40, round(width_in * 100) // 2 + 20
        for key, (x, y, angle) in {'code128': (left_col, 110, 0), 'qr': (right_col, 100, 0),
                                   'ean13': (left_col, 330, 0), 'datamatrix': (right_col, 330, 0),
                                   'pdf417': (left_col, 560, 0), 'code39': (right_col, 520, 90),
                                   'qr2': (right_col + 170, 860, 6)}.items():
            symbol, name, mask, text = encode(key, module)
            # Each seed moves the symbols a little.
            paste(page, symbol, *at(x + rnd.randrange(-10, 11), y + rnd.randrange(-10, 11)), angle, known, name,
                  mask, text)
        picture(page, rnd, *at(left_col, 800), round(250 * u), round(180 * u))
        text_block(draw, rnd, *at(40, 1020), round(page.width - 80 * u), max(0, int(height_in * 100 - 1060) // 22),
                   text_size)
    else:
        picture(page, rnd, *at(40, 140), round(250 * u), round(180 * u))
        text_block(draw, rnd, *at(40, 360), round(page.width - 80 * u), max(0, int(height_in * 100 - 400) // 22),
                   text_size)
    page.save(out)
    with open(out_json, 'w') as f:
        if out_json.endswith('.txt'):
            f.writelines(f"{b['mask']} {' '.join(map(str, b['rect']))} {b['text']}\n" for b in known)
        else:
            json.dump({'dpi': dpi, 'width': page.width, 'height': page.height, 'barcodes': known}, f)


if __name__ == '__main__':
    main()
