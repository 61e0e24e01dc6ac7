#!/usr/bin/python3
"""The preprocess and passport subcommands: 1-bit pages of the input's size with the slope found, an 8-bit
passport photo, and the engine's text for a page it refuses."""

import math
import os
import tempfile

from PIL import Image

from lectra_check import DATA, check, finish, json_lines, run

with tempfile.TemporaryDirectory() as scratch:
    frame = os.path.join(DATA, 'camera-frame-160x120.nv21')
    missing = os.path.join(scratch, 'missing.png')
    text_file = os.path.join(scratch, 'notes.txt')
    with open(text_file, 'w') as out:
        out.write('not an image\n')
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

    for arguments in [['preprocess', frame], ['preprocess', '--flags', 'x1', frame, '-o', 'x.png'],
                      ['preprocess', '--flags', '-1', frame, '-o', 'x.png'], ['passport', frame, frame, '-o', 'x.png']]:
        status, _ = run(*arguments)
        check(status == 1, f'usage error {arguments}: exit {status}')

finish()
