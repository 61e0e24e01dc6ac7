#!/usr/bin/python3
"""The barcode subcommand: zbarimg reads the same codes, and so must we; PDF417 twice in one process; the
type, orientation and mode options; every barcode of a page with --page; unreadable inputs."""

import json
import os
import subprocess
import tempfile

from PIL import Image

from lectra_check import DATA, check, finish, json_lines, run

with tempfile.TemporaryDirectory() as scratch:
    frame = os.path.join(DATA, 'camera-frame-160x120.nv21')
    missing = os.path.join(scratch, 'missing.png')
    text_file = os.path.join(scratch, 'notes.txt')
    with open(text_file, 'w') as out:
        out.write('not an image\n')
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

    # barcode --page: every barcode of a rendered page (a Code 128 and a QR code among text), none on a blank
    # page; the same JSON as the single-barcode form.
    renderer = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'engine', 'ZREmbed', 'DA',
                            'BarcodesFinder', 'make_barcode_page.py')
    page_pgm, page_list = os.path.join(scratch, 'page.pgm'), os.path.join(scratch, 'page.json')
    subprocess.run(['/usr/bin/python3', renderer, page_pgm, page_list, '--kind', 'pair', '--dpi', '150', '--size',
                    '8.27x4'], check=True, capture_output=True)
    page_png = os.path.join(scratch, 'page.png')
    Image.open(page_pgm).save(page_png, dpi=(150, 150))
    with open(page_list) as listing:
        known = json.load(listing)['barcodes']
    status, stdout = run('barcode', '--page', '--json', page_png, blank)
    objects = json_lines(stdout)
    check(status == 0 and len(objects) == 2, f'barcode --page: exit {status}, {stdout!r}')
    found = sorted((b.get('type'), b.get('mask'), b.get('text')) for b in objects[0].get('barcodes', []))
    check(found == sorted((k['symbology'], k['mask'], k['text']) for k in known), f'barcode --page: {objects[0]}')
    for barcode in objects[0].get('barcodes', []):
        left, top, right, bottom = barcode.get('rect')
        place = [k['rect'] for k in known if k['text'] == barcode.get('text')][0]
        # Over its known place but for 8 percent of its sides (a linear code keeps the rows its bars cover).
        mx, my = (place[2] - place[0]) * 8 // 100 + 2, (place[3] - place[1]) * 8 // 100 + 2
        check(left <= place[0] + mx and top <= place[1] + my and right >= place[2] - mx and bottom >= place[3] - my,
              f'barcode --page: {barcode} over {place}')
    check(objects[1].get('barcodes') == [] and 'error' not in objects[1], f'barcode --page, blank: {objects[1]}')
    status, stdout = run('barcode', '--page', page_png)
    check(status == 0 and 'Code 128' in stdout and 'QR code' in stdout, f'plain barcode --page line: {stdout!r}')

    for arguments in [['barcode'], ['barcode', '--page'], ['barcode', '--page', '--types', '0x100000', frame], ['barcode', '--types', '0x100000', frame], ['barcode', '--orientations', '16', frame],
                      ['barcode', '--linear-modes', '8', frame], ['barcode', '--types', '0x', frame]]:
        status, _ = run(*arguments)
        check(status == 1, f'usage error {arguments}: exit {status}')

finish()
