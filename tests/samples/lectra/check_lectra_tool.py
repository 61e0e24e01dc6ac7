#!/usr/bin/python3
"""Runs the lectra tool on the sample files and checks what it prints against PIL's reading of the same
files: one JSON object per input and line, the exit statuses, the PNG output of the nv21, preprocess and
passport subcommands, and the barcode subcommand's texts against zbarimg's reading of the same codes."""

import math
import os
import shutil
import subprocess
import tempfile

from PIL import Image, ImageFilter

from lectra_check import DATA, check, finish, json_lines, run


BITS = {'1': 1, 'L': 8, 'P': 24, 'RGB': 24, 'RGBA': 24}
FORMATS = {'PNG': 'PNG', 'JPEG': 'JPEG', 'TIFF': 'TIFF'}

with tempfile.TemporaryDirectory() as scratch:
    images = sorted(os.path.join(DATA, name) for name in os.listdir(DATA) if not name.endswith('.nv21'))
    # A name that needs escaping in JSON, and inputs that cannot be read.
    odd = os.path.join(scratch, 'quote"back\\slash\ttab.png')
    shutil.copy(os.path.join(DATA, 'barcode-qr.png'), odd)
    text_file = os.path.join(scratch, 'notes.txt')
    with open(text_file, 'w') as out:
        out.write('not an image\n')
    missing = os.path.join(scratch, 'missing.png')

    status, stdout = run('info', '--json', *images, odd)
    check(status == 0, f'info on readable files: exit {status}')
    objects = json_lines(stdout)
    check(len(objects) == len(images) + 1, f'info printed {len(objects)} objects for {len(images) + 1} files')
    for path, found in zip(images + [odd], objects):
        check(found.get('file') == path, f'file field {found.get("file")!r} for {path!r}')
        judge = Image.open(path)
        check(found.get('format') == FORMATS[judge.format], f'{path}: format {found.get("format")}')
        check((found.get('width'), found.get('height')) == judge.size, f'{path}: size')
        check(found.get('bitsPerPixel') == BITS[judge.mode], f'{path}: bits {found.get("bitsPerPixel")}')
        check(found.get('pages') == getattr(judge, 'n_frames', 1), f'{path}: pages')
        check('error' not in found, f'{path}: error {found.get("error")}')

    status, stdout = run('info', '--json', images[0], missing, text_file)
    check(status == 2, f'info with unreadable inputs: exit {status}')
    objects = json_lines(stdout)
    check([o.get('file') for o in objects] == [images[0], missing, text_file], 'one object per input, in order')
    check('error' not in objects[0] and all('error' in o for o in objects[1:]), 'errors on the unreadable inputs')
    check('ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT' in objects[2].get('error', ''), 'text file is unrecognised')

    # Readable lines without --json.
    status, stdout = run('info', images[0])
    check(status == 0 and stdout.startswith(images[0] + ':') and 'width=' in stdout, 'plain info line')

    frame = os.path.join(DATA, 'camera-frame-160x120.nv21')
    for rotation, grey, size in [('0', False, (160, 120)), ('1', False, (120, 160)), ('2', True, (160, 120))]:
        output = os.path.join(scratch, f'frame{rotation}.png')
        arguments = ['nv21', '--json', '--size', '160x120', '--rotation', rotation, frame, '-o', output]
        status, stdout = run(*(arguments + (['--grey'] if grey else [])))
        check(status == 0, f'nv21 rotation {rotation}: exit {status}')
        found = json_lines(stdout)[0]
        check(found.get('file') == frame and found.get('output') == output, 'nv21 fields')
        written = Image.open(output)
        check(written.size == size, f'nv21 rotation {rotation}: size {written.size}')
        check(written.mode == ('L' if grey else 'RGB'), f'nv21 grey={grey}: mode {written.mode}')
        check((found.get('width'), found.get('height')) == size, 'nv21 reported size')
    # Luma of the upright grey frame is the frame's first plane, unchanged.
    status, _ = run('nv21', '--size', '160x120', '--grey', frame, '-o', os.path.join(scratch, 'grey.png'))
    with open(frame, 'rb') as source:
        luma = source.read(160 * 120)
    check(Image.open(os.path.join(scratch, 'grey.png')).tobytes() == luma, 'grey frame keeps the luma plane')

    status, stdout = run('nv21', '--json', '--size', '640x480', frame, '-o', os.path.join(scratch, 'x.png'))
    check(status == 2 and 'error' in json_lines(stdout)[0], f'short frame: exit {status}')

    # preprocess: a 1-bit page of the input's size; a straight page keeps its slope near 0 and a page turned
    # by a known angle reports that angle.
    scanned = os.path.join(DATA, 'scanned-page.tif')
    turned = os.path.join(scratch, 'turned.png')
    Image.open(scanned).convert('L').rotate(2.0, resample=Image.BICUBIC, fillcolor=255).save(turned)
    photo = os.path.join(DATA, 'document-photo.jpg')
    for source, flags, angle in [(scanned, '0', 0.0), (turned, '0', 2.0), (turned, '0x1', None),
                                 (photo, '0x800', None), (photo, '4096', None)]:
        output = os.path.join(scratch, 'page.png')
        status, stdout = run('preprocess', '--json', '--flags', flags, source, '-o', output)
        name = f'preprocess {os.path.basename(source)} --flags {flags}'
        check(status == 0, f'{name}: exit {status}')
        found = json_lines(stdout)[0]
        check(found.get('file') == source and found.get('output') == output, f'{name}: fields {found}')
        num, den = found.get('skew_num'), found.get('skew_den')
        # Undoing a slope shears the rows and columns apart: the page grows by what the shear moves.
        written, width, height = Image.open(output), *Image.open(source).size
        check(written.mode == '1' and (found.get('width'), found.get('height')) == written.size, f'{name}: {written}')
        if num == 0:
            check(written.size == (width, height), f'{name}: unsheared page of {written.size}')
        else:
            check(width <= written.size[0] <= width + abs(num) * height // den + 2 and
                  height <= written.size[1] <= height + abs(num) * width // den + 2, f'{name}: sheared {written.size}')
        check(isinstance(num, int) and isinstance(den, int) and den != 0, f'{name}: slope {num}/{den}')
        if den:
            check(abs(found.get('angle_deg') - math.degrees(math.atan2(num, den))) < 0.001, f'{name}: angle')
        if flags == '0x1':
            check((num, den) == (0, 1), f'{name}: no deskew asked, slope {num}/{den}')
        if angle is not None:
            check(abs(abs(found.get('angle_deg')) - angle) < 0.3, f'{name}: angle {found.get("angle_deg")}')
        if source != photo:
            # The page's text stays ink: a small dark share of the page, not an empty or black page.
            ink = written.convert('L').histogram()[0] / (written.size[0] * written.size[1])
            check(0.002 < ink < 0.2, f'{name}: ink share {ink:.4f}')
    status, stdout = run('preprocess', scanned, '-o', os.path.join(scratch, 'plain.png'))
    check(status == 0 and stdout.startswith(scanned + ':') and 'skew_num=' in stdout and 'angle_deg=' in stdout,
          f'plain preprocess line: {stdout!r}')

    # passport: an 8-bit photo of the input's size; a 1-bit page is refused with the engine's text.
    output = os.path.join(scratch, 'passport.png')
    status, stdout = run('passport', '--json', photo, '-o', output)
    check(status == 0 and json_lines(stdout)[0].get('output') == output, f'passport: exit {status}')
    written = Image.open(output)
    check(written.mode == 'L' and written.size == Image.open(photo).size, f'passport: {written.mode} {written.size}')
    status, stdout = run('passport', '--json', scanned, '-o', os.path.join(scratch, 'bw.png'))
    found = json_lines(stdout)[0]
    check(status == 2 and found.get('error') == 'B/W image is invalid for this function.', f'passport 1-bit: {found}')
    check(not os.path.exists(os.path.join(scratch, 'bw.png')), 'passport 1-bit writes nothing')

    # barcode: zbarimg reads the same codes, and so must we: linear codes and QR codes (among them one of
    # UTF-8 text made by qrencode). A blank image reads nothing.
    utf8_qr = os.path.join(scratch, 'utf8-qr.png')
    subprocess.run(['qrencode', '-8', '-s', '4', '-o', utf8_qr, 'Grüße aus Köln, 東京 ✓'], check=True)
    ean13 = os.path.join(scratch, 'ean13.png')
    subprocess.run(['zint', '-b', '13', '-o', ean13, '-d', '590123412345'], check=True)
    blank = os.path.join(scratch, 'blank.png')
    Image.new('L', (320, 240), 200).save(blank)
    cases = [(os.path.join(DATA, 'barcode-code128.png'), 'Code 128', 0x8, True), (ean13, 'EAN-13', 0x4, True),
             (os.path.join(DATA, 'barcode-qr.png'), 'QR code', 0x20000, True), (utf8_qr, 'QR code', 0x20000, True)]
    codes = [case[0] for case in cases]
    judged = []
    for path in codes:
        zbar = subprocess.run(['zbarimg', '--quiet', '--raw', '-Sbinary', path], capture_output=True)
        judged.append(zbar.stdout.decode('utf-8').rstrip('\n'))
    check(judged[1:] == ['5901234123457', 'https://example.org/lectra', 'Grüße aus Köln, 東京 ✓'],
          f'zbarimg reads {judged}')
    status, stdout = run('barcode', '--json', *codes, blank)
    check(status == 0, f'barcode: exit {status}')
    objects = json_lines(stdout)
    check([o.get('file') for o in objects] == codes + [blank], 'barcode: one object per input, in order')
    for (path, name, mask, strict), text, found in zip(cases, judged, objects):
        barcodes = found.get('barcodes', [])
        check(len(barcodes) == 1 if strict else len(barcodes) <= 1, f'{path}: barcodes {found}')
        for barcode in barcodes:
            check((barcode.get('type'), barcode.get('mask'), barcode.get('text')) == (name, mask, text),
                  f'{path}: read {barcode}, zbarimg {text!r}')
            left, top, right, bottom = barcode.get('rect')
            width, height = Image.open(path).size
            check(0 <= left < right <= width and 0 <= top < bottom <= height, f'{path}: rect {barcode.get("rect")}')
    check(objects[-1].get('barcodes') == [] and 'error' not in objects[-1], f'blank image: {objects[-1]}')
    # A PDF417 symbol (zint) read twice in one process: the second call works with the tables the first built.
    pdf417 = os.path.join(scratch, 'pdf417.png')
    subprocess.run(['zint', '-b', '55', '-o', pdf417, '-d', 'Stacked sample 0123456789'], check=True)
    status, stdout = run('barcode', '--json', pdf417, pdf417)
    objects = json_lines(stdout)
    check(status == 0 and len(objects) == 2 and
          all([(b.get('type'), b.get('text')) for b in o.get('barcodes', [])] ==
              [('PDF417', 'Stacked sample 0123456789')] for o in objects), f'PDF417 read twice: {stdout!r}')
    status, stdout = run('barcode', '--json', '--types', '0x20000', '--orientations', '15', '--linear-modes', '1',
                         codes[0])
    check(status == 0 and json_lines(stdout)[0].get('barcodes') == [], f'QR-only types on Code 128: {stdout!r}')
    status, stdout = run('barcode', '--json', codes[0], missing, text_file)
    objects = json_lines(stdout)
    check(status == 2 and 'error' not in objects[0] and all('error' in o for o in objects[1:]),
          f'barcode with unreadable files: {stdout!r}')
    status, stdout = run('barcode', codes[0])
    check(status == 0 and stdout.startswith(codes[0] + ':') and '"Code 128"' in stdout and judged[0] in stdout,
          f'plain barcode line: {stdout!r}')

    for arguments in [[], ['nope'], ['info'], ['nv21', '--size', '160x', frame, '-o', 'x.png'],
                      ['nv21', '--size', '160x120', '--rotation', '4', frame, '-o', 'x.png'],
                      ['nv21', '--size', '160x120', frame], ['info', '--bogus', frame],
                      ['preprocess', frame], ['preprocess', '--flags', 'x1', frame, '-o', 'x.png'],
                      ['preprocess', '--flags', '-1', frame, '-o', 'x.png'], ['passport', frame, frame, '-o', 'x.png'],
                      ['barcode'], ['barcode', '--types', '0x100000', frame], ['barcode', '--orientations', '16', frame],
                      ['barcode', '--linear-modes', '8', frame], ['barcode', '--types', '0x', frame],
                      ['edges'], ['crop', photo], ['crop', '--quad', '1,2,3', photo, '-o', 'x.png'],
                      ['quality'], ['quality', '--percentile', '1001', photo], ['quality', '--sparse', '0', photo]]:
        status, _ = run(*arguments)
        check(status == 1, f'usage error {arguments}: exit {status}')

finish()
