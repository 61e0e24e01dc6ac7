#!/usr/bin/python3
"""Trains a gradient-boosted tree ensemble (xgboost, 200 trees) on the text-object features of rendered pages,
computed by our own code (edge_features_dump), and writes it as a model file of ours through model_writer,
with held-out rows and xgboost's own probabilities for them (and xgboost's own model file, for the benchmark).

One-line rebuild (from the repository root, after building edge_features_dump and model_writer):
    /usr/bin/python3 tools/train/train_text_object_trees.py build-test/bin/edge_features_dump build-test/bin/model_writer

Writes tests/data/ml/TextObjectTrees.imodel and tests/data/ml/TextObjectTreesHeldOut.txt (one line per row:
xgboost's probability of text, then the feature values), which a test classifies with our library.
"""
import json
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
import xgboost

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import train_text_object_classifier as pages  # noqa: E402  (page rendering and the feature dump)

SEED = 29
PAGES = 10
HELD_OUT_PAGES = 2
HELD_OUT_ROWS = 200
TREES = 200
ROOT = pages.ROOT


def tree_records(tree):
    """One xgboost tree (JSON dump) as our node records, renumbered breadth first so that every child comes
    after its parent: feature, threshold, left, right, default left, value."""
    order = [tree]
    for node in order:
        order.extend(node.get('children', []))
    index = {node['nodeid']: i for i, node in enumerate(order)}
    records = []
    for node in order:
        if 'leaf' in node:
            records.append(f"-1 0 -1 -1 1 {node['leaf']!r}")
        else:
            feature = int(node['split'][1:])
            records.append(f"{feature} {np.float32(node['split_condition'])!r} {index[node['yes']]} "
                           f"{index[node['no']]} {int(node['missing'] == node['yes'])} 0")
    return records


def main():
    dump_tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-test', 'bin', 'edge_features_dump')
    writer = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'build-test', 'bin', 'model_writer')
    rng = random.Random(SEED)
    train_x, train_y, held_x, held_y = [], [], [], []
    for page in range(PAGES):
        _, rows = pages.dump(dump_tool, pages.render_page(rng))
        for label, values in rows:
            (train_x if page < PAGES - HELD_OUT_PAGES else held_x).append(values)
            (train_y if page < PAGES - HELD_OUT_PAGES else held_y).append(label)
    train_x = np.array(train_x, dtype=np.float32)
    model = xgboost.XGBClassifier(n_estimators=TREES, max_depth=4, learning_rate=0.1, base_score=0.5,
                                  random_state=SEED, n_jobs=1, tree_method='exact')
    model.fit(train_x, np.array(train_y))
    booster = model.get_booster()
    trees = [json.loads(text) for text in booster.get_dump(dump_format='json')]
    lines = [f'trees {train_x.shape[1]} 2 0 {len(trees)}']
    for tree in trees:
        records = tree_records(tree)
        lines.append(f'tree {len(records)}')
        lines.extend(records)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'trees.txt')
        with open(path, 'w') as out:
            out.write('\n'.join(lines) + '\n')
        subprocess.run([writer, 'trees', path, os.path.join(ROOT, 'tests', 'data', 'ml', 'TextObjectTrees.imodel')],
                       check=True)
    # xgboost's own form of the same trees, for the benchmark beside its C library.
    booster.save_model(os.path.join(ROOT, 'bench', 'platform', 'TextObjectTrees.xgb'))
    pick = random.Random(SEED + 1).sample(range(len(held_x)), min(HELD_OUT_ROWS, len(held_x)))
    held = np.array([held_x[i] for i in pick], dtype=np.float32)
    probabilities = model.predict_proba(held)[:, 1]
    accuracy = float(((model.predict_proba(np.array(held_x, dtype=np.float32))[:, 1] > 0.5) == np.array(held_y)).mean())
    with open(os.path.join(ROOT, 'tests', 'data', 'ml', 'TextObjectTreesHeldOut.txt'), 'w') as out:
        out.write(f'# xgboost probability of text, then the feature values; {len(trees)} trees, '
                  f'held-out accuracy {accuracy:.4f}\n')
        for row, p in zip(held, probabilities):
            out.write(f"{float(p)!r} {' '.join(repr(float(v)) for v in row)}\n")
    print(f'trees {len(trees)}, training rows {len(train_x)}, held-out rows {len(held_x)}, accuracy {accuracy:.4f}')


if __name__ == '__main__':
    main()
