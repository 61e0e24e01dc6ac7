#!/usr/bin/python3
"""Runs the lectra tool on the sample files and checks what it prints against PIL's reading of the same
files: one JSON object per input and line, the exit statuses, and the PNG output of the nv21 subcommand."""

import os
import shutil
import tempfile

from PIL import Image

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

    for arguments in [[], ['nope'], ['info'], ['nv21', '--size', '160x', frame, '-o', 'x.png'],
                      ['nv21', '--size', '160x120', '--rotation', '4', frame, '-o', 'x.png'],
                      ['nv21', '--size', '160x120', frame], ['info', '--bogus', frame]]:
        status, _ = run(*arguments)
        check(status == 1, f'usage error {arguments}: exit {status}')

finish()
