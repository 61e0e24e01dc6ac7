#!/usr/bin/python3
"""Trains a small network that tells patches of rendered text from background patches, and writes it as a
model file of ours through model_writer, with held-out patches and the trainer's own outputs for them.

One-line rebuild (from the repository root, after building model_writer):
    /usr/bin/python3 tools/train/train_text_patch_net.py build-test/bin/model_writer

Writes tests/data/ml/TextPatchNet.cnnmodel and tests/data/ml/TextPatchNetHeldOut.txt (one line per patch:
the 24 x 24 grey bytes in hex, then the two class probabilities), which a test runs through our runtime.
Network: grey input scaled by 1/255 -> 3x3 conv (8) -> batch norm -> ReLU -> 2x2 max pool -> 3x3 conv (12) ->
ReLU -> global mean pool -> fully connected (2) -> softmax.
"""
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
import torch
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SEED = 28
SIDE = 24
TRAIN = 2000
HELD_OUT = 64
STEPS = 300
FONTS = '/usr/share/fonts/truetype/dejavu/'
FONT_FILES = ['DejaVuSans.ttf', 'DejaVuSerif.ttf', 'DejaVuSansMono.ttf', 'DejaVuSans-Bold.ttf']
LETTERS = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCALE = np.float32(1 / 255)


def patch(rng, text):
    """A grey patch: paper of some brightness with noise, blur and either letters or background clutter."""
    paper = rng.randint(150, 250)
    ink = rng.randint(0, max(1, paper - 90))
    image = Image.new('L', (SIDE, SIDE), paper)
    draw = ImageDraw.Draw(image)
    if text:
        font = ImageFont.truetype(FONTS + rng.choice(FONT_FILES), rng.randint(10, 18))
        word = ''.join(rng.choice(LETTERS) for _ in range(rng.randint(2, 4)))
        draw.text((rng.randint(-6, 4), rng.randint(-2, 8)), word, fill=ink, font=font)
    else:
        for _ in range(rng.randint(0, 2)):
            x, y = rng.randint(0, SIDE), rng.randint(0, SIDE)
            if rng.random() < 0.5:
                draw.line((0, y, SIDE, y + rng.randint(-3, 3)), fill=ink, width=rng.randint(1, 2))
            else:
                r = rng.randint(3, 10)
                draw.ellipse((x - r, y - r, x + r, y + r), fill=rng.randint(ink, paper))
    if rng.random() < 0.5:
        image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.2, 0.8)))
    pixels = np.asarray(image, dtype=np.int16) + np.array([rng.randint(-8, 8) for _ in range(SIDE * SIDE)]).reshape(SIDE, SIDE)
    return np.clip(pixels, 0, 255).astype(np.uint8)


def dataset(rng, count):
    labels = [i % 2 for i in range(count)]
    return np.stack([patch(rng, label == 1) for label in labels]), np.array(labels)


class Net(torch.nn.Module):
    def __init__(self):
        super().__init__()
        self.conv1 = torch.nn.Conv2d(1, 8, 3, padding=1)
        self.norm1 = torch.nn.BatchNorm2d(8)
        self.conv2 = torch.nn.Conv2d(8, 12, 3, padding=1)
        self.fc = torch.nn.Linear(12, 2)

    def forward(self, x):
        x = torch.relu(self.norm1(self.conv1(x)))
        x = torch.nn.functional.max_pool2d(x, 2)
        x = torch.relu(self.conv2(x))
        x = x.mean(dim=(2, 3))
        return self.fc(x)


def values(tensor):
    return ' '.join(repr(float(v)) for v in tensor.detach().numpy().astype(np.float32).ravel())


def description(net):
    """The network in model_writer's text form; convolution filters go from (filter, channel, row, column)
    to (filter, row, column, channel)."""
    c1 = net.conv1.weight.permute(0, 2, 3, 1)
    c2 = net.conv2.weight.permute(0, 2, 3, 1)
    n = net.norm1
    return '\n'.join([
        'source data',
        f'grayfiller data {float(SCALE)!r} 0 false',
        'conv conv1 data 8 3 3 1 1 1 1 1 1 1 1', values(c1), values(net.conv1.bias),
        f'norm norm1 conv1 8 {n.eps!r}', values(n.weight), values(n.bias), values(n.running_mean), values(n.running_var),
        'relu relu1 norm1',
        'pool pool1 relu1 max 2 2 2 2',
        'conv conv2 pool1 12 3 3 1 1 1 1 1 1 1 8', values(c2), values(net.conv2.bias),
        'relu relu2 conv2',
        'pool pool2 relu2 mean 0 0 1 1',
        'fc fc pool2 2 12', values(net.fc.weight), values(net.fc.bias),
        'softmax softmax fc',
        'sink out softmax',
    ]) + '\n'


def main():
    writer = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-test', 'bin', 'model_writer')
    rng = random.Random(SEED)
    torch.manual_seed(SEED)
    # One thread: the result does not depend on the machine's thread count, and small batches gain nothing.
    torch.set_num_threads(1)
    x, y = dataset(rng, TRAIN)
    hx, hy = dataset(rng, HELD_OUT)
    inputs = torch.from_numpy(x.astype(np.float32) * SCALE).unsqueeze(1)
    targets = torch.from_numpy(y)
    net = Net()
    optimiser = torch.optim.Adam(net.parameters(), lr=0.01)
    for step in range(STEPS):
        batch = torch.from_numpy(np.array([rng.randrange(TRAIN) for _ in range(64)]))
        optimiser.zero_grad()
        loss = torch.nn.functional.cross_entropy(net(inputs[batch]), targets[batch])
        loss.backward()
        optimiser.step()
    net.eval()
    with torch.no_grad():
        held = torch.from_numpy(hx.astype(np.float32) * SCALE).unsqueeze(1)
        probabilities = torch.softmax(net(held), dim=1).numpy()
    accuracy = float((probabilities.argmax(axis=1) == hy).mean())
    print(f'held-out accuracy {accuracy:.3f}')
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'net.txt')
        with open(path, 'w') as out:
            out.write(description(net))
        subprocess.run([writer, 'cnn', path, os.path.join(ROOT, 'tests', 'data', 'ml', 'TextPatchNet.cnnmodel')],
                       check=True)
    with open(os.path.join(ROOT, 'tests', 'data', 'ml', 'TextPatchNetHeldOut.txt'), 'w') as out:
        out.write(f'# {SIDE}x{SIDE} grey patch in hex, then the probabilities of background and text '
                  f'then the label; held-out accuracy {accuracy:.3f}\n')
        for pixels, label, p in zip(hx, hy, probabilities):
            out.write(f'{pixels.tobytes().hex()} {float(p[0])!r} {float(p[1])!r} {label}\n')


if __name__ == '__main__':
    main()
