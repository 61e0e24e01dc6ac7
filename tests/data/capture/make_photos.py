#!/usr/bin/python3
"""Synthetic phone photos of a page for the capture tests.

make_photos.py FOLDER photos COUNT
    photo_I.pgm (grey) or photo_I.ppm (colour), truth_I.txt (the page corners TL TR BL BR, eight integers)
    and contour_I.txt (found flag and corners by a classic OpenCV contour pipeline) for I in 0 .. COUNT-1.
make_photos.py FOLDER warp IMAGE.pgm W H x0 y0 x1 y1 x2 y2 x3 y3
    warp.pgm: cv2.warpPerspective of IMAGE onto W x H, the output corners (0, 0), (W, 0), (0, H), (W, H)
    taken from the quadrangle (white outside).
"""
import sys

import cv2
import numpy as np


def render_page(rng, width, height):
    page = np.full((height, width, 3), 245, np.uint8)
    y = height // 12
    while y < height - height // 12:
        x = width // 10
        while x < width - width // 10:
            word = int(rng.integers(width // 30, width // 8))
            cv2.rectangle(page, (x, y), (min(x + word, width - width // 10), y + height // 60), (40, 40, 40), -1)
            x += word + width // 40
        y += height // 25
    return page


def clutter(rng, width, height):
    base = rng.integers(60, 140, 3)
    image = np.empty((height, width, 3), np.uint8)
    image[:] = base
    for _ in range(40):
        colour = [int(c) for c in rng.integers(30, 170, 3)]
        x, y = int(rng.integers(0, width)), int(rng.integers(0, height))
        cv2.rectangle(image, (x, y), (x + int(rng.integers(5, width // 8)), y + int(rng.integers(5, height // 8))),
                      colour, -1)
    return image


def photo(rng, index):
    sizes = [(1024, 768), (1280, 720), (1600, 1200), (1920, 1080), (768, 1024), (1080, 1920)]
    width, height = sizes[index % len(sizes)]
    page_w, page_h = 850, 1100
    page = render_page(rng, page_w, page_h)
    # Page corners: a centred sheet with random perspective.
    cx, cy = width / 2, height / 2
    span_y = height * rng.uniform(0.55, 0.8) / 2
    span_x = min(width * 0.8 / 2, span_y * page_w / page_h * rng.uniform(0.9, 1.3))
    jitter = lambda s: rng.uniform(-s, s)
    corners = np.float32([
        [cx - span_x + jitter(0.12 * span_x), cy - span_y + jitter(0.08 * span_y)],
        [cx + span_x + jitter(0.12 * span_x), cy - span_y + jitter(0.08 * span_y)],
        [cx - span_x + jitter(0.12 * span_x), cy + span_y + jitter(0.08 * span_y)],
        [cx + span_x + jitter(0.12 * span_x), cy + span_y + jitter(0.08 * span_y)]])
    source = np.float32([[0, 0], [page_w, 0], [0, page_h], [page_w, page_h]])
    matrix = cv2.getPerspectiveTransform(source, corners)
    background = clutter(rng, width, height)
    warped = cv2.warpPerspective(page, matrix, (width, height), flags=cv2.INTER_LINEAR)
    mask = cv2.warpPerspective(np.full((page_h, page_w), 255, np.uint8), matrix, (width, height))
    image = np.where(mask[..., None] > 127, warped, background).astype(np.float32)
    # Uneven light, blur, noise and JPEG.
    yy, xx = np.mgrid[0:height, 0:width]
    light = 0.75 + 0.25 * (xx / width) * rng.uniform(0.5, 1.0) + 0.1 * (yy / height)
    image = np.clip(image * light[..., None], 0, 255)
    image = cv2.GaussianBlur(image, (0, 0), rng.uniform(0.6, 2.0))
    image = np.clip(image + rng.normal(0, rng.uniform(2, 6), image.shape), 0, 255).astype(np.uint8)
    _, jpeg = cv2.imencode('.jpg', image, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(60, 90))])
    image = cv2.imdecode(jpeg, cv2.IMREAD_COLOR)
    return image, corners


def contour_pipeline(grey):
    """Canny edges, the largest four-point approximation of an external contour."""
    small = cv2.GaussianBlur(grey, (5, 5), 0)
    edges = cv2.dilate(cv2.Canny(small, 50, 150), None)
    contours, _ = cv2.findContours(edges, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_SIMPLE)
    for contour in sorted(contours, key=cv2.contourArea, reverse=True)[:5]:
        approx = cv2.approxPolyDP(contour, 0.02 * cv2.arcLength(contour, True), True)
        if len(approx) == 4 and cv2.contourArea(approx) > 0.1 * grey.size:
            points = approx.reshape(4, 2)
            by_sum = points[np.argsort(points.sum(axis=1))]
            tl, br = by_sum[0], by_sum[3]
            rest = by_sum[1:3]
            tr, bl = (rest[0], rest[1]) if rest[0][0] > rest[1][0] else (rest[1], rest[0])
            return 1, [tl, tr, bl, br]
    return 0, [[0, 0]] * 4


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    if mode == 'photos':
        rng = np.random.default_rng(17)
        for index in range(int(sys.argv[3])):
            image, corners = photo(rng, index)
            grey = cv2.cvtColor(image, cv2.COLOR_BGR2GRAY)
            if index % 2 == 0:
                cv2.imwrite(f'{folder}/photo_{index}.pgm', grey)
            else:
                cv2.imwrite(f'{folder}/photo_{index}.ppm', image)
            with open(f'{folder}/truth_{index}.txt', 'w') as out:
                out.write(' '.join(str(int(round(v))) for v in corners.reshape(-1)) + '\n')
            found, quad = contour_pipeline(grey)
            with open(f'{folder}/contour_{index}.txt', 'w') as out:
                out.write(str(found) + ' ' + ' '.join(str(int(v)) for point in quad for v in point) + '\n')
    elif mode == 'warp':
        image = cv2.imread(sys.argv[3], cv2.IMREAD_UNCHANGED)
        width, height = int(sys.argv[4]), int(sys.argv[5])
        quad = np.float32([float(v) for v in sys.argv[6:14]]).reshape(4, 2)
        target = np.float32([[0, 0], [width, 0], [0, height], [width, height]])
        matrix = cv2.getPerspectiveTransform(quad, target)
        warped = cv2.warpPerspective(image, matrix, (width, height), flags=cv2.INTER_LINEAR,
                                     borderMode=cv2.BORDER_CONSTANT, borderValue=255)
        cv2.imwrite(f'{folder}/warp.pgm', warped)


if __name__ == '__main__':
    main()
