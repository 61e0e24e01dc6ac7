#!/usr/bin/python3
"""Trains the text-object classifier: AdaBoost over decision stumps on the edge-object features of pages
rendered with Debian's DejaVu fonts, written in the AdaBoost text model format.

One-line rebuild (from the repository root, after building edge_features_dump):
    /usr/bin/python3 tools/train/train_text_object_classifier.py build-test/bin/edge_features_dump

Writes tools/train/TextObjectClassifier.txt and the held-out rows with the trainer's own decisions,
tests/data/imaging/TextObjectClassifierHeldOut.txt, which a test scores with our classifier.
"""
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from sklearn.ensemble import AdaBoostClassifier
from sklearn.tree import DecisionTreeClassifier

SEED = 18
PAGES = 24
HELD_OUT_PAGES = 4
HELD_OUT_ROWS = 300
STUMPS = 40
WIDTH, HEIGHT = 1240, 1754  # A4 at 150 dpi
FONTS = '/usr/share/fonts/truetype/dejavu/'
FONT_FILES = ['DejaVuSans.ttf', 'DejaVuSerif.ttf', 'DejaVuSansMono.ttf', 'DejaVuSans-Bold.ttf',
              'DejaVuSerif-Italic.ttf', 'DejaVuSansCondensed.ttf']
WORDS = ('the quick brown fox jumps over lazy dog binarization page scanner letter invoice total amount '
         'date number 2026 account paragraph section figure table recognition engine document').split()
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def render_page(rng):
    """A page of labels: 0 paper, 1 text ink, 2 other ink (rules, frames, specks, blots, hatching)."""
    text = Image.new('L', (WIDTH, HEIGHT), 0)
    other = Image.new('L', (WIDTH, HEIGHT), 0)
    td, od = ImageDraw.Draw(text), ImageDraw.Draw(other)
    y = rng.randint(40, 120)
    while y < HEIGHT - 80:
        size = rng.choice([14, 18, 22, 28, 36, 48])
        font = ImageFont.truetype(FONTS + rng.choice(FONT_FILES), size)
        line = ' '.join(rng.choice(WORDS) for _ in range(rng.randint(2, 10)))
        td.text((rng.randint(30, 200), y), line, fill=255, font=font)
        y += int(size * rng.uniform(1.3, 2.5))
    for _ in range(rng.randint(2, 6)):
        x0, y0 = rng.randint(0, WIDTH - 300), rng.randint(0, HEIGHT - 40)
        od.line((x0, y0, x0 + rng.randint(200, WIDTH - x0), y0 + rng.randint(-3, 3)), fill=255, width=rng.randint(1, 4))
    for _ in range(rng.randint(0, 3)):
        x0, y0 = rng.randint(0, WIDTH - 400), rng.randint(0, HEIGHT - 300)
        od.rectangle((x0, y0, x0 + rng.randint(150, 400), y0 + rng.randint(80, 300)), outline=255, width=rng.randint(1, 3))
    for _ in range(rng.randint(50, 400)):
        x0, y0 = rng.randint(0, WIDTH - 4), rng.randint(0, HEIGHT - 4)
        od.rectangle((x0, y0, x0 + rng.randint(0, 2), y0 + rng.randint(0, 2)), fill=255)
    for _ in range(rng.randint(0, 4)):
        x0, y0 = rng.randint(0, WIDTH - 200), rng.randint(0, HEIGHT - 200)
        r = rng.randint(20, 90)
        od.ellipse((x0, y0, x0 + r, y0 + int(r * rng.uniform(0.5, 1.5))), fill=255)
    for _ in range(rng.randint(0, 2)):
        x0, y0 = rng.randint(0, WIDTH - 300), rng.randint(0, HEIGHT - 300)
        for k in range(0, 200, rng.randint(4, 9)):
            od.line((x0 + k, y0, x0 + k + 100, y0 + 100), fill=255, width=1)
    t = np.asarray(text) > 127
    o = np.asarray(other) > 127
    labels = np.zeros((HEIGHT, WIDTH), dtype=np.uint8)
    labels[o] = 2
    labels[t] = 1
    return labels


def dump(tool, labels):
    with tempfile.NamedTemporaryFile(suffix='.raw', delete=False) as f:
        f.write(labels.tobytes())
        path = f.name
    try:
        out = subprocess.run([tool, path, str(WIDTH), str(HEIGHT)], check=True, capture_output=True, text=True).stdout
    finally:
        os.remove(path)
    rows = []
    for line in out.splitlines():
        parts = line.split()
        ids = [int(p.split(':')[0]) for p in parts[1:]]
        rows.append((int(parts[0]), [float(p.split(':')[1]) for p in parts[1:]]))
    return ids, rows


def stumps_of(model, ids):
    """The boosted stumps as (weight, feature id, threshold, polarity): polarity +1 when values above the
    threshold vote for text."""
    result = []
    text_class = list(model.classes_).index(1)
    for tree, weight in zip(model.estimators_, model.estimator_weights_):
        if weight <= 0:
            continue
        classes = [int(np.argmax(tree.tree_.value[node][0])) for node in
                   ((0, 0) if tree.tree_.node_count < 3 else (tree.tree_.children_left[0], tree.tree_.children_right[0]))]
        if classes[0] == classes[1]:
            # Both sides (or a stump without a split) vote for one class whatever the value.
            result.append((float(weight), ids[0], -1e300, 1 if classes[0] == text_class else -1))
            continue
        feature = tree.tree_.feature[0]
        threshold = tree.tree_.threshold[0]
        polarity = 1 if classes[1] == text_class else -1
        result.append((float(weight), ids[feature], float(threshold), polarity))
    return result


def model_text(ids, stumps):
    lines = ['// Text-object classifier: AdaBoost over decision stumps on edge-object features.',
             '// Written by tools/train/train_text_object_classifier.py; do not edit.',
             'DataType=AdaBoostModel', 'Version=1', 'FeaturesCount=%d' % len(ids)]
    lines += ['%d, %d, 0, 1' % (i + 1, fid) for i, fid in enumerate(ids)]
    lines += ['ModelType=OneFeature', 'WeakClassifiersCount=%d' % len(stumps)]
    lines += ['%d, %r, %d, %r, %d' % (i + 1, w, fid, t, p) for i, (w, fid, t, p) in enumerate(stumps)]
    return '\n'.join(lines) + '\n'


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-test', 'bin', 'edge_features_dump')
    rng = random.Random(SEED)
    train_x, train_y, held_x, held_y = [], [], [], []
    ids = None
    for page in range(PAGES):
        ids, rows = dump(tool, render_page(rng))
        for label, values in rows:
            if page < PAGES - HELD_OUT_PAGES:
                train_x.append(values)
                train_y.append(label)
            else:
                held_x.append(values)
                held_y.append(label)
    model = AdaBoostClassifier(DecisionTreeClassifier(max_depth=1), n_estimators=STUMPS, algorithm='SAMME',
                               random_state=SEED)
    model.fit(np.array(train_x, dtype=np.float32), np.array(train_y))
    stumps = stumps_of(model, ids)
    with open(os.path.join(ROOT, 'tools', 'train', 'TextObjectClassifier.txt'), 'w') as f:
        f.write(model_text(ids, stumps))
    # Held-out rows with the trainer's decision (+1 text, -1 other) and its score in our units.
    pick = random.Random(SEED + 1).sample(range(len(held_x)), min(HELD_OUT_ROWS, len(held_x)))
    held = np.array([held_x[i] for i in pick], dtype=np.float32)
    decisions = model.decision_function(held)
    with open(os.path.join(ROOT, 'tests', 'data', 'imaging', 'TextObjectClassifierHeldOut.txt'), 'w') as f:
        f.write('# decision feature values in the order of the model\'s features\n')
        for row, decision in zip(held, decisions):
            f.write('%d %s\n' % (1 if decision > 0 else -1 if decision < 0 else 0,
                                 ' '.join('%d' % v for v in row)))
    ours = np.zeros(len(held))
    for weight, fid, threshold, polarity in stumps:
        x = held[:, ids.index(fid)].astype(np.float64)
        ours += weight * np.where(x > threshold, polarity, -polarity)
    assert all((o > 0) == (d > 0) for o, d in zip(ours, decisions) if d != 0), 'stumps disagree with the trainer'
    accuracy = model.score(np.array(held_x, dtype=np.float32), np.array(held_y))
    print('features %d, stumps %d, training rows %d, held-out rows %d, held-out accuracy %.4f'
          % (len(ids), len(stumps), len(train_x), len(held_x), accuracy))


if __name__ == '__main__':
    main()
