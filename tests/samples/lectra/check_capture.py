#!/usr/bin/python3
"""The capture subcommands on the document photo: edges, crop and quality."""

import os
import tempfile

import cv2
import numpy
from PIL import Image, ImageFilter

from lectra_check import DATA, check, finish, json_lines, run


def check_capture(scratch, photo, scanned, missing):
    """edges, crop and quality on the document photo: the corners agree with the bright sheet's extreme
    points, the crop with OpenCV's warp of the same quadrangle, and the score falls as the photo blurs."""
    grey = numpy.asarray(Image.open(photo).convert('L'), dtype=numpy.int32)
    ys, xs = numpy.nonzero(grey > 128)
    sheet = [(xs + ys).argmin(), (xs - ys).argmax(), (xs - ys).argmin(), (xs + ys).argmax()]
    expected = [value for i in sheet for value in (int(xs[i]), int(ys[i]))]
    status, stdout = run('edges', '--json', photo, missing)
    objects = json_lines(stdout)
    check(status == 2 and len(objects) == 2 and 'error' in objects[1], f'edges with a missing file: {stdout!r}')
    found = objects[0]
    quad = found.get('quad', [])
    check(found.get('file') == photo and found.get('found') is True and len(quad) == 8, f'edges: {found}')
    tolerance = 0.02 * max(grey.shape)
    check(all(abs(a - b) <= tolerance for a, b in zip(quad, expected)), f'edges: corners {quad}, sheet {expected}')

    status, stdout = run('edges', '--json', scanned)
    check(status == 2 and json_lines(stdout)[0].get('error') == 'B/W image is invalid for this function.',
          f'edges on a 1-bit page: {stdout!r}')
    flat = os.path.join(scratch, 'flat.png')
    Image.new('L', (200, 100), 90).save(flat)
    status, stdout = run('edges', '--json', flat)
    check(status == 0 and json_lines(stdout)[0] == {'file': flat, 'found': False, 'quad': [0, 0, 199, 0, 0, 99, 199, 99]},
          f'edges on a flat image: {stdout!r}')

    # The crop of a given quadrangle equals OpenCV's perspective warp of it onto the crop's rectangle.
    output = os.path.join(scratch, 'crop.png')
    given = ','.join(str(v) for v in expected)
    status, stdout = run('crop', '--json', '--quad', given, photo, '-o', output)
    found = json_lines(stdout)[0]
    check(status == 0 and found.get('output') == output and found.get('quad') == expected, f'crop: {found}')
    cropped = numpy.asarray(Image.open(output), dtype=numpy.float64)
    height, width = cropped.shape
    check((found.get('width'), found.get('height')) == (width, height), f'crop size {found}')
    corners = numpy.float32(expected).reshape(4, 2)
    target = numpy.float32([[0, 0], [width - 1, 0], [0, height - 1], [width - 1, height - 1]])
    judge = cv2.warpPerspective(grey.astype(numpy.uint8), cv2.getPerspectiveTransform(corners, target),
                                (width, height), flags=cv2.INTER_LINEAR)
    difference = numpy.abs(cropped - judge)[2:-2, 2:-2].mean()
    check(difference < 4, f'crop differs from OpenCV by {difference:.2f} grey levels')
    # Without --quad the corners are found first.
    status, stdout = run('crop', '--json', photo, '-o', output)
    found = json_lines(stdout)[0]
    check(status == 0 and found.get('found') is True and len(found.get('quad', [])) == 8, f'crop found: {found}')
    status, stdout = run('crop', '--json', '--quad', '100,0,0,0,0,100,100,100', photo, '-o', output)
    check(status == 2 and json_lines(stdout)[0].get('error') == '`documentQuadrangle` invalid for operation.',
          f'crop of corners out of order: {stdout!r}')

    # Sharpness falls along a blur series; a flat image is -1.
    series = []
    for radius in [0, 1, 2, 4]:
        path = os.path.join(scratch, f'blur{radius}.png')
        Image.open(photo).filter(ImageFilter.GaussianBlur(radius)).save(path)
        series.append(path)
    status, stdout = run('quality', '--json', *series, flat)
    scores = [o.get('quality') for o in json_lines(stdout)]
    check(status == 0 and len(scores) == 5 and scores[-1] == -1, f'quality: {stdout!r}')
    check(all(a > b for a, b in zip(scores[:3], scores[1:4])), f'quality along the blur series: {scores}')
    status, stdout = run('quality', '--json', '--percentile', '0', photo)
    check(status == 0 and json_lines(stdout)[0].get('quality') == -2, f'quality without samples: {stdout!r}')


with tempfile.TemporaryDirectory() as scratch:
    photo = os.path.join(DATA, 'document-photo.jpg')
    check_capture(scratch, photo, os.path.join(DATA, 'scanned-page.tif'), os.path.join(scratch, 'missing.png'))
    for arguments in [['edges'], ['crop', photo], ['crop', '--quad', '1,2,3', photo, '-o', 'x.png'],
                      ['quality'], ['quality', '--percentile', '1001', photo], ['quality', '--sparse', '0', photo]]:
        status, _ = run(*arguments)
        check(status == 1, f'usage error {arguments}: exit {status}')
finish()
