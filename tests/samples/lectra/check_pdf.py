#!/usr/bin/python3
"""lectra pdf: one page per image through the imaging SDK's PDF writer, judged by qpdf and poppler."""

import os
import re
import subprocess
import tempfile

import numpy
from PIL import Image

from lectra_check import DATA, check, finish, json_lines, run


def tool(*arguments):
    return subprocess.run(list(arguments), capture_output=True, text=True)


def check_pdf(scratch):
    photo = os.path.join(DATA, 'document-photo.jpg')
    gradient = numpy.add.outer(numpy.arange(120), numpy.arange(90)).astype(numpy.uint8)
    grey = os.path.join(scratch, 'grey.jpg')
    Image.fromarray(gradient, 'L').save(grey, quality=92)  # no resolution: fitted into A4
    colour = os.path.join(scratch, 'colour.jpg')
    rgb = numpy.dstack([gradient, 255 - gradient, numpy.full_like(gradient, 90)])
    Image.fromarray(rgb, 'RGB').resize((300, 150)).save(colour, dpi=(150, 150), quality=92)
    drawing = os.path.join(scratch, 'drawing.png')
    Image.fromarray(rgb, 'RGB').save(drawing, dpi=(300, 300))  # encoded to JPEG by the library
    wavelet = os.path.join(scratch, 'wavelet.jp2')
    Image.fromarray(rgb, 'RGB').save(wavelet)
    missing = os.path.join(scratch, 'missing.jpg')
    output = os.path.join(scratch, 'out.pdf')

    status, stdout = run('pdf', '--json', '-o', output, photo, grey, colour, drawing, wavelet, missing)
    lines = json_lines(stdout)
    check(status == 2 and len(lines) == 6 and 'error' in lines[5], f'pdf with a missing file: {stdout!r}')
    if len(lines) != 6:
        return
    # Page sizes: 570 x 720 at 72 dpi; A4 fit of a 90 x 120 image; 300 x 150 at 150 dpi; 90 x 120 at 300 dpi;
    # no resolution in the JPEG 2000 file: A4 fit.
    expected = [(570, 720, 'jpeg', False), (595, 793, 'jpeg', False), (144, 72, 'jpeg', False),
                (22, 29, 'jpeg', True), (595, 793, 'jpeg2000', False)]
    for line, (width, height, encoding, reencoded) in zip(lines, expected):
        check((line.get('pageWidth'), line.get('pageHeight'), line.get('encoding'), line.get('reencoded')) ==
              (width, height, encoding, reencoded), f'page line {line}')

    result = tool('qpdf', '--check', output)
    check(result.returncode == 0, f'qpdf --check: {result.stdout} {result.stderr}')
    info = tool('pdfinfo', '-f', '1', '-l', '5', output).stdout
    for number, (width, height, _, _) in enumerate(expected, 1):
        check(re.search(rf'^Page +{number} size: +{width} x {height} pts', info, re.M) is not None,
              f'pdfinfo page {number}: {info}')

    # The encoded bytes come back exactly as they went in.
    extracted = os.path.join(scratch, 'img')
    tool('pdfimages', '-all', output, extracted)
    names = sorted(name for name in os.listdir(scratch) if name.startswith('img-'))
    check(len(names) == 5, f'pdfimages: {names}')
    for name, source in zip(names, [photo, grey, colour, None, wavelet]):
        if source is not None:
            with open(os.path.join(scratch, name), 'rb') as a, open(source, 'rb') as b:
                check(a.read() == b.read(), f'{name} differs from {source}')
    listing = tool('pdfimages', '-list', output).stdout.splitlines()[2:]
    colours = [row.split()[5] for row in listing]
    check(colours == ['rgb', 'gray', 'rgb', 'rgb', 'rgb'], f'pdfimages colour spaces: {colours}')

    # Each page renders like its image.
    for number, source in enumerate([photo, grey, colour, drawing, wavelet], 1):
        image = Image.open(source).convert('RGB')
        prefix = os.path.join(scratch, f'page{number}')
        tool('pdftoppm', '-f', str(number), '-l', str(number), '-scale-to-x', str(image.width), '-scale-to-y',
             str(image.height), '-png', output, prefix)
        rendered = [name for name in os.listdir(scratch) if name.startswith(f'page{number}')]
        if not rendered:
            check(False, f'pdftoppm rendered no page {number}')
            continue
        page = numpy.asarray(Image.open(os.path.join(scratch, rendered[0])).convert('RGB'), dtype=numpy.float64)
        difference = numpy.abs(page - numpy.asarray(image, dtype=numpy.float64)).mean()
        check(difference < 6, f'page {number} differs from its image by {difference:.2f}')

    # Usage errors.
    status, _ = run('pdf', photo)
    check(status == 1, 'pdf without -o')
    status, _ = run('pdf', '-o', output)
    check(status == 1, 'pdf without images')


with tempfile.TemporaryDirectory() as folder:
    check_pdf(folder)
finish()
