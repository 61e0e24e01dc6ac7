#!/usr/bin/python3
"""Writes the hand-made seed inputs of the fuzz targets into tests/fuzz/corpus/<reader>/.

Each seed is built from the documented form of what the reader takes (the numbers the targets take off
the front of an input come first). Reproducers of mended faults are named after what they forge. Run it
again after changing a form; inputs the fuzzer found are added to the corpus folders by hand.
"""
import base64
import gzip
import io
import os
import struct
import sys
import zipfile
import zlib

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')


def write(reader, name, data):
    folder = os.path.join(CORPUS, reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def i64(v): return struct.pack('<q', v)


def small(v):
    """An archive's small value: seven bits a byte from the lowest."""
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def text(s):
    b = s.encode('utf-8')
    return small(len(b)) + b


# ---------------------------------------------------------------------------------------------------------
# Foundation archives (fuzz_archive): a class selector, then the archive.
CLASSES = ['Image.CutParams', 'Image.CutRectParams', 'Image.DocumentParams', 'Image.ExifInfo',
           'Image.GrayMorphologyParams', 'Image.ImageInfo', 'Image.ImageModification', 'Image.InversionParams',
           'Image.Metadata', 'Image.MetadataEntry', 'Image.MirrorParams', 'Image.PaintRegion', 'Image.PaintRegions',
           'Image.Region', 'Image.RegionWithGarbage', 'Image.RegionsWithGarbage', 'Image.ReplacePaintRegion',
           'Image.ReplacePaintRegions', 'Image.RgbColorMap', 'Image.RootMetadata', 'Image.RotationParams',
           'Image.StretchParams']
READ_OBJECT = len(CLASSES)
RLE_ROWS = len(CLASSES) + 1


def select(name):
    return u8(CLASSES.index(name))


def entry(kind, values_bytes, count):
    return small(0) + small(kind) + i32(count) + values_bytes


def node(entries=(), children=()):
    out = small(0) + i32(len(entries))
    for name, record in entries:
        out += text(name) + record
    out += i32(len(children))
    for name, record in children:
        out += text(name) + record
    return out


def exif(subject=(7, 2), focal=35, light=0):
    return (small(1) + u32(0) + i32(-4) + i32(subject[0]) + i32(subject[1]) + small(light) + i32(focal)
            + i32(300) + i32(1) + i32(300) + i32(1) + text('Make') + text('Model'))


def archive_seeds():
    end_marker = i32(-32769)
    write('archive', 'metadata-tree', select('Image.Metadata') + node(
        [('k', entry(9, i64(-5), 1)), ('{id=274}', entry(3, i64(1), 1)), ('s', entry(2, text('abc'), 1)),
         ('r', entry(10, i32(-1) + i32(3), 1)), ('d', entry(12, struct.pack('<d', 2.5), 1)),
         ('b', entry(7, b'\x01\x02', 2))],
        [('img', node([('x', entry(4, i64(7) + i64(8), 2))]))]))
    write('archive', 'metadata-entry', select('Image.MetadataEntry') + entry(5, i32(1) + i32(2), 1))
    write('archive', 'exif', select('Image.ExifInfo') + exif())
    # Image information: version 4 with no objects, and a legacy version 2 with an EXIF record.
    write('archive', 'image-info', select('Image.ImageInfo') + small(4) + i32(100) + i32(50) + i32(300) + i32(300)
          + u32(0))
    write('archive', 'image-info-legacy', select('Image.ImageInfo') + small(2) + u32(0) + i32(100) + i32(50)
          + i32(300) + i32(300) + small(1) + u32(0x04) + exif())
    write('archive', 'object-by-name', u8(READ_OBJECT) + text('Image.Metadata') + node([('k', entry(9, i64(1), 1))]))
    # Two rows of ten pixels: a run over columns 1-3, then an empty row; each row ends with its end marker.
    write('archive', 'rle-rows', u8(RLE_ROWS) + u16(9) + u8(1) + i32(2) + struct.pack('<hh', 1, 4) + end_marker
          + i32(1) + end_marker)
    for name in CLASSES:
        write('archive', 'empty-' + name.split('.')[1], select(name) + small(0) + bytes(16))

    # Reproducers of mended faults.
    # A negative value of an unsigned kind (Long) in a tree, and a negative unsigned rational alone.
    write('archive', 'fault-unsigned-negative', select('Image.Metadata') + node([('k', entry(4, i64(-1), 1))]))
    write('archive', 'fault-rational-negative', select('Image.MetadataEntry') + entry(5, i32(-1) + i32(2), 1))
    # A legacy EXIF record with a negative focal length, read through image information.
    write('archive', 'fault-legacy-exif-focal', select('Image.ImageInfo') + small(2) + u32(0) + i32(10) + i32(10)
          + i32(0) + i32(0) + small(1) + u32(0x04) + exif(focal=-35))
    write('archive', 'fault-legacy-exif-distance', select('Image.ExifInfo') + exif(subject=(-7, 2)))
    # A stored run-length row longer than a row of the width can be.
    write('archive', 'fault-rle-row-too-long', u8(RLE_ROWS) + u16(9) + u8(0) + i32(300))
    # A stored row whose end marker comes before its last stroke (found by the fuzzer).
    write('archive', 'fault-rle-early-end-marker', u8(RLE_ROWS) + u16(9) + u8(1) + i32(2) + end_marker
          + struct.pack('<hh', 1, 0) + end_marker)
    # Names no path can reach.
    write('archive', 'fault-empty-child-name', select('Image.Metadata') + node([], [('', node([('k', entry(9, i64(1), 1))]))]))
    write('archive', 'fault-slash-entry-name', select('Image.Metadata') + node([('a/b', entry(9, i64(1), 1))]))
    # Registered classes without a stored form, read by name.
    for name in ['Image.ZipServices', 'Image.CcittParameters', 'Image.ImageInfoEditor', 'Image.RLEImageData']:
        write('archive', 'fault-no-stored-form-' + name.split('.')[1], u8(READ_OBJECT) + text(name) + bytes(16))


# ---------------------------------------------------------------------------------------------------------
# Codecs, zip archives and zlib streams.
def rows(width, count):
    row_bytes = (width + 7) // 8
    return bytes((0xFF if (y // 3) % 2 else 0xF0 ^ (x * 37 + y) & 0xFF) for y in range(count) for x in range(row_bytes))


def codec_seeds():
    for width in (1, 13, 64, 200):
        write('ccitt', f'rows-{width}', u16(width - 1) + u8(0x20) + rows(width, 12))
    write('ccitt', 'black-one', u16(31) + u8(0x21) + rows(32, 8))
    # Six zeros then a one (an uncompressed-mode extension), and a mode that runs past the row.
    write('ccitt', 'extension', u16(15) + u8(0) + b'\x02\x00')
    write('ccitt', 'past-the-row', u16(15) + u8(0) + b'\x20\x00\x00\x00')
    sample = b'pixel streams ' * 40
    write('zipcodec', 'text', u8(3) + zlib.compress(sample))
    write('zipcodec', 'stored', u8(0) + zlib.compress(bytes(range(256)), 0))
    write('zipcodec', 'garbage', u8(1) + b'\x01\x02\x03\x04\x05')
    write('zlib', 'zlib', u16(63) + u16(511) + zlib.compress(sample))
    write('zlib', 'gzip', u16(15) + u16(99) + gzip.compress(sample, mtime=0))
    write('zlib', 'empty', u16(0) + u16(0))
    data = io.BytesIO()
    with zipfile.ZipFile(data, 'w') as z:
        z.writestr(zipfile.ZipInfo('Description', (2020, 1, 1, 0, 0, 0)), 'Tags: {t: [a]}\n')
        z.writestr(zipfile.ZipInfo('a.bin', (2020, 1, 1, 0, 0, 0)), sample, compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo('dir/', (2020, 1, 1, 0, 0, 0)), b'')
        z.writestr(zipfile.ZipInfo('../outside', (2020, 1, 1, 0, 0, 0)), b'x')
    write('ziparchive', 'members', data.getvalue())
    data = io.BytesIO()
    with zipfile.ZipFile(data, 'w') as z:
        z.writestr(zipfile.ZipInfo('\u00e9t\u00e9.txt', (2020, 1, 1, 0, 0, 0)), b'summer')
    write('ziparchive', 'utf8-name', data.getvalue())


# ---------------------------------------------------------------------------------------------------------
# Texts: YAML, model-data descriptions, Base64, expressions, code pages.
def text_seeds():
    write('yaml', 'mapping', b'a: 1\nb: [x, y, {c: d}]\n"q": |\n  block\n  text\n')
    write('yaml', 'aliases', b'base: &b {x: 1, y: [1, 2]}\nuse: *b\nlist: [*b, *b, *b]\n')
    write('yaml', 'documents', b'--- a\n--- [1, 2]\n...\n')
    write('yaml', 'tags', b'!custom x: !!str 5\nset: !!set {a, b}\n')
    blob = base64.b64encode(zlib.compress(b'model bytes ' * 20))
    write('modeldata', 'description', b'Redirects: {a: b, c: model.bin}\nStringBlobs: {b: ' + blob
          + b'}\nTags: {t: [a, b], u: c}\n')
    write('modeldata', 'bad-blob', b'StringBlobs: {a: "not base64!"}\n')
    write('modeldata', 'redirect-cycle', b'Redirects: {a: b, b: c, c: a}\n')
    write('modeldata', 'packages', b'Packages: [nowhere/at/all, x/y]\n')
    # Removing a tag the name never carried.
    write('modeldata', 'fault-remove-missing-tag', b'Tags: {t: [a], ~other: [a], ~t: [nobody]}\n')
    write('base64', 'padded', b'\x00aGVsbG8gd29ybGQ=')
    write('base64', 'unpadded', b'\x01aGVsbG8gd29ybGQ')
    write('base64', 'bad', b'\x00aGV*bG8=')
    write('base64', 'url-safe', b'\x01-_-_AA')
    # Expressions: the syntax byte (16-bit units when 0x10 is set), then the text.
    for syntax, pattern in [(3, 'a(b|cd)*e?[^x-z]{2,}'), (3, '[( )"]+|\\d\\s\\w'), (1, '@^(a|b)+@_[0-9]*.'),
                            (2, 'A{1-2}"-"N{3}|X{-}'), (0, '(cat (set inc abc) (loop 0 inf (set exc "( )")))')]:
        write('regexp', f'syntax{syntax}-{len(pattern)}', u8(syntax) + pattern.encode('latin-1'))
    write('regexp', 'wide-units', u8(0x13) + '[\u0430-\u044f]+\u20ac'.encode('utf-16-le'))
    # Control characters in a set: printed and read back as the same set.
    write('regexp', 'fault-printed-controls', u8(3) + b'[\\t]\\s\\v\\R[\x01\x1f0]')
    write('codepages', 'utf8', 'h\u00e9llo \u20ac \U0001F600'.encode('utf-8'))
    write('codepages', 'ill-formed', b'\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80a\xe2\x82')
    write('codepages', 'utf16', 'ab\u20ac'.encode('utf-16-le') + b'\x00\xd8x')


# ---------------------------------------------------------------------------------------------------------
# Flat layouts (fuzz_layout): the records of a 64-bit build with every pointer written as a tagged offset.
LAYOUT_POINTER_TAG = 0x4C41594F


class FlatBuffer:
    def __init__(self): self.b = bytearray()

    def alloc(self, n):
        while len(self.b) % 8:
            self.b.append(0)
        at = len(self.b)
        self.b += bytes(n)
        return at

    def put(self, at, fmt, *v): struct.pack_into('<' + fmt, self.b, at, *v)
    def ptr(self, at, off): self.put(at, 'Q', (LAYOUT_POINTER_TAG << 32) | off)
    def rect(self, at, left, top, right, bottom): self.put(at, 'iiii', left, top, right, bottom)


def flat_chars(b, codes, extra=False):
    """TPavoChar records (88 bytes): code, height, rectangle, attributes, confidence, variants, colours."""
    at = b.alloc(88 * len(codes))
    for i, c in enumerate(codes):
        o = at + 88 * i
        b.put(o, 'IHH', c, 10, 0)
        b.rect(o + 8, 10 * i, 0, 10 * i + 9, 16)
        b.put(o + 24, 'iB', 0x40, 200)
        b.put(o + 48, 'ii', 0x102030, -1)
        if extra and i == 0:
            v = b.alloc(16)
            b.put(v, 'IIII', ord('o'), 90, ord('e'), 30)
            b.ptr(o + 32, v)
            b.put(o + 40, 'i', 2)
    return at


def flat_layout(blocks, barcodes):
    """TPavoLayout (32 bytes), TPavoTextBlock (32), TPavoTextLine (88), TPavoBarcode (112)."""
    b = FlatBuffer()
    h = b.alloc(32)
    if blocks:
        ba = b.alloc(32 * len(blocks))
        b.ptr(h, ba)
        b.put(h + 8, 'i', len(blocks))
        for k, (rects, lines) in enumerate(blocks):
            o = ba + 32 * k
            ra = b.alloc(16 * len(rects))
            for i, r in enumerate(rects):
                b.rect(ra + 16 * i, *r)
            b.ptr(o + 16, ra)
            b.put(o + 24, 'ii', len(rects), 0x80)
            if lines:
                la = b.alloc(88 * len(lines))
                b.ptr(o, la)
                b.put(o + 8, 'i', len(lines))
                for i, codes in enumerate(lines):
                    lo = la + 88 * i
                    if codes:
                        b.ptr(lo, flat_chars(b, codes, True))
                        b.put(lo + 8, 'i', len(codes))
                    b.rect(lo + 28, 0, 0, 100, 18)
                    b.put(lo + 44, 'ii', 15, 0)
    if barcodes:
        bc = b.alloc(112 * len(barcodes))
        b.ptr(h + 16, bc)
        b.put(h + 24, 'i', len(barcodes))
        for i, codes in enumerate(barcodes):
            o = bc + 112 * i
            b.put(o, 'i', 8)
            b.rect(o + 4, 0, 0, 200, 50)
            b.ptr(o + 24, flat_chars(b, codes))
            b.put(o + 32, 'i', len(codes))
    return bytes(b.b)


def layout_seeds():
    write('layout', 'empty.flat', flat_layout([], []))
    write('layout', 'block-line-chars.flat', flat_layout(
        [([(0, 0, 100, 20), (0, 20, 50, 40)], [[ord('a'), ord('b')], []])], [[ord('1'), ord('2'), ord('3')]]))
    write('layout', 'two-blocks.flat', flat_layout([([(5, 5, 60, 30)], [[0x41]]), ([(0, 40, 80, 60)], [])], []))
    # Every region rectangle of zero area: the export would write a block the import refuses.
    write('layout', 'fault-zero-area-region.flat', flat_layout([([(10, 10, 10, 40), (0, 50, 30, 50)], [[ord('x')]])], []))


# ---------------------------------------------------------------------------------------------------------
# Images: mapped rasters, NV21 frames, run-length barcode pictures.
def image_seeds():
    write('mapped', 'grey-bmp-like', u8(0) + u16(8) + u16(3) + u16(54) + u8(3) + bytes(54) + bytes(range(96)))
    write('mapped', 'colour', u8(1) + u16(4) + u16(4) + u16(0) + u8(0) + bytes(range(48)))
    write('mapped', 'too-short', u8(0) + u16(200) + u16(200) + u16(0) + u8(0) + bytes(100))
    frame = bytes((x * 7 + y * 3) & 0xFF for y in range(5) for x in range(7)) + bytes(range(7 * 3))
    for rotation in range(4):
        write('nv21export', f'frame-rotation{rotation}', u8(8) + u8(6) + u8(rotation + 1) + frame)
    write('nv21export', 'colour', u8(8) + u8(6) + u8(0x11) + frame)
    write('nv21export', 'bad-rotation', u8(8) + u8(6) + u8(5) + frame)
    # EAN-13 "5901234123457" as runs of two pixels a module, forty rows high.
    left = {'0': '0001101', '1': '0011001', '2': '0010011', '3': '0111101', '4': '0100011', '5': '0110001',
            '6': '0101111', '7': '0111011', '8': '0110111', '9': '0001011'}
    parity = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL']
    digits = '5901234123457'

    def g(code): return ''.join('1' if c == '0' else '0' for c in code)[::-1]
    modules = '0' * 10 + '101'
    for i, d in enumerate(digits[1:7]):
        modules += left[d] if parity[int(digits[0])][i] == 'L' else g(left[d])
    modules += '01010'
    for d in digits[7:]:
        modules += ''.join('1' if c == '0' else '0' for c in left[d])
    modules += '101' + '0' * 10
    runs = []
    current, length = modules[0], 0
    for m in modules:
        if m == current:
            length += 1
        else:
            runs.append(length * 2)
            current, length = m, 1
    runs.append(length * 2)
    width = len(modules) * 2
    row = bytes(r - 1 for r in runs)
    write('barcode', 'ean13', u16(width - 1) + u16(39) + u8(0x04) + u8(0) + u8(0) + u8(0x1F) + u16(300)
          + u8(31) + row + u8(7) + row)
    write('barcode', 'all-types', u16(99) + u16(79) + u8(0xFF) + u8(0xFF) + u8(0x0F) + u8(0x9F) + u16(0)
          + bytes((i * 13) & 0xFF for i in range(300)))


def record_seeds():
    """Image records of the image services (version, image information, colour type, payload flag, 64-bit
    payload length, payload) and encoded page images of the PDF writer."""
    def record(width, height, colour, flag, payload, length=None):
        info = small(4) + i32(width) + i32(height) + i32(300) + i32(300) + u32(0)
        return (small(0) + info + i32(colour) + i32(flag) + i64(len(payload) if length is None else length)
                + payload)
    gray = bytes((x * 7 + y * 13) & 0xFF for y in range(3) for x in range(5))
    write('imagerecord', 'gray-plain', record(5, 3, 1, 0, gray))
    predicted = bytearray()
    for y in range(3):
        row = gray[y * 5:(y + 1) * 5]
        predicted += bytes([row[0]] + [(row[i] - row[i - 1]) & 0xFF for i in range(1, 5)])
    write('imagerecord', 'gray-zip', record(5, 3, 1, 1, zlib.compress(bytes(predicted))))
    terminator = struct.pack('<hh', 0x7FFF, -1)
    rows = i32(1) + terminator + i32(2) + struct.pack('<hh', 1, 4) + terminator
    write('imagerecord', 'bitonal-plain', record(6, 2, 0, 0, rows))
    write('imagerecord', 'fault-stroke-beyond-width', record(3, 1, 0, 0, i32(2) + struct.pack('<hh', 1, 9)
                                                             + terminator))
    write('imagerecord', 'fault-huge-size-short-payload', record(32000, 32000, 1, 1, zlib.compress(b'\0' * 64)))
    write('imagerecord', 'fault-length-beyond-archive', record(5, 3, 1, 0, gray, length=1 << 40))
    # Group 4 rows of width 8: a white row (vertical 0); pixels 1 to 4 black (horizontal mode: white run 1, black
    # run 4, then vertical 0); a white row under it (pass mode over the black run, then vertical 0); padded.
    g4 = bits_to_bytes('1' + '001' + '000111' + '011' + '1' + '0001' + '1')
    write('imagerecord', 'bitonal-g4', record(8, 3, 0, 1, g4))
    write('pdfimage', 'jpeg-gray', u8(0) + b'\xFF\xD8\xFF\xC0' + u16(0x0800) + b'\x08\x00\x10\x00\x10\x01\xFF\xD9')
    write('pdfimage', 'jpeg-cmyk-adobe', u8(0) + b'\xFF\xD8\xFF\xEE\x00\x0EAdobe\x00\x64\x00\x00\x00\x00\x00'
          + b'\xFF\xC0\x00\x08\x08\x00\x10\x00\x10\x04')
    write('pdfimage', 'jp2-header', u8(1) + u32(0x0C000000) + b'jP  \r\n\x87\n' + struct.pack('>I', 29) + b'jp2h'
          + struct.pack('>I', 21) + b'ihdr' + struct.pack('>IIHBBB', 16, 16, 3, 7, 7, 0))
    write('pdfimage', 'fault-box-size-beyond-data', u8(1) + struct.pack('>I', 0xFFFFFFF0) + b'jp2h' + bytes(8))


def bits_to_bytes(bits):
    """A bit string, most significant bit first, padded with zeros to whole bytes."""
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


# ---------------------------------------------------------------------------------------------------------
# Image document folders (fuzz_docfolder: records of file index, 16-bit length, bytes) and packed documents
# (fuzz_docarchive: version 1, count, then name, 64-bit size and bytes per file).
DOCUMENT_FILES = ['parameters.zrdat', 'converters.zrdat', 'properties.zrdat', 'metadata.zrdat', 'bwPage.zrdat',
                  'grayComponent.zrdat', 'cbComponent.zrdat', 'crComponent.zrdat', 'preview.zrdat', 'note.aux']


def doc_parameters(width, height, resolution, attributes=0, aux=()):
    skew = small(1) + u32(0) + i32(0) + i32(1) + i32(0)
    files = i32(len(aux)) + b''.join(text(k) + text(v) for k, v in aux)
    return (small(4) + u32(attributes) + i32(width) + i32(height) + i32(resolution) + i32(resolution) + skew
            + files + text('Velmora Scrivo 16.1.1054.0') + i32(-1))


def doc_converters(width, height):
    identity = text('Image.IdenticalCoordinatesConverter') + small(0) + i32(width) + i32(height)
    return small(0) + u32(0) + identity + identity


def doc_bitonal_page(width, height, resolution):
    info = small(4) + i32(width) + i32(height) + i32(resolution) + i32(resolution) + u32(0)
    rows = b''
    for y in range(height):
        if y % 2:
            rows += i32(2) + u16(1) + u16(3) + u16(0x7FFF) + u16(0xFFFF)
        else:
            rows += i32(1) + u16(0x7FFF) + u16(0xFFFF)
    return small(0) + info + rows


def doc_gray_component(width, height, resolution):
    stride = (width + 3) // 4 * 4
    ppm = (resolution * 10000 + 127) // 254
    header = (b'BM' + u32(1078 + stride * height) + u16(0) + u16(0) + u32(1078) + u32(40) + i32(width)
              + i32(-height) + u16(1) + u16(8) + u32(0) + u32(0) + i32(ppm) + i32(ppm) + u32(0) + u32(0))
    palette = b''.join(bytes((255 - i, 255 - i, 255 - i, 0)) for i in range(256))
    return header + palette + bytes((x * 7 + y) & 0xFF for y in range(height) for x in range(stride))


def document_seeds():
    bitonal = {'parameters.zrdat': doc_parameters(8, 4, 200), 'converters.zrdat': doc_converters(8, 4),
               'properties.zrdat': small(1) + small(0), 'metadata.zrdat': small(0) + i32(0),
               'bwPage.zrdat': doc_bitonal_page(8, 4, 200)}
    gray = dict(bitonal)
    del gray['bwPage.zrdat']
    gray['grayComponent.zrdat'] = doc_gray_component(8, 4, 200)
    # An auxiliary file that holds no auxiliary object: the document opens, the object is refused.
    foreign = dict(gray)
    foreign['parameters.zrdat'] = doc_parameters(8, 4, 200, aux=(('note', 'note.aux'),))
    foreign['note.aux'] = text('Image.IdenticalCoordinatesConverter') + small(0) + i32(1) + i32(1)
    for name, files in (('bitonal', bitonal), ('gray', gray), ('foreign-auxiliary', foreign)):
        records = b''.join(u8(DOCUMENT_FILES.index(f)) + u16(len(data)) + data for f, data in files.items())
        write('docfolder', name, records)
        entries = b''.join(text(f) + i64(len(data)) + data for f, data in files.items())
        write('docarchive', name, small(1) + i32(len(files)) + entries)
    # Reproducers of the refusals: names that leave the folder, a name used twice, a size past the end.
    page = bitonal['bwPage.zrdat']
    for name, entry in (('escaping-name', text('../escape.aux') + i64(1) + b'x'),
                        ('duplicate-name', text('PARAMETERS.zrdat') + i64(1) + b'x'),
                        ('size-past-end', text('bwPage.zrdat') + i64(1 << 40) + page)):
        entries = b''.join(text(f) + i64(len(data)) + data for f, data in bitonal.items())
        write('docarchive', name, small(1) + i32(len(bitonal) + 1) + entries + entry)
    # The legacy inline form: version 0, a property set holding the old parameters and the page's
    # information, then the page's run-length rows (8 x 4 at 200 dpi, no colour image, no preview).
    def old_params(attributes, page):
        size = i32(page[0]) + i32(page[1])
        return (u32(16) + u32(attributes) + size * 5 + i32(0) + i32(1) + size * 3 + i32(0) + i32(1) + u32(0)
                + i32(0))
    def info(width, height, resolution):
        return small(4) + i32(width) + i32(height) + i32(resolution) + i32(resolution) + u32(0)
    def entry(name, cls, value):
        return text(name) + text(cls) + small(len(value)) + value
    properties = (small(1) + entry('DocumentParams', 'Image.DocumentParams', old_params(0, (8, 4)))
                  + entry('RleImageInfo', 'Image.ImageInfo', info(8, 4, 200)) + text(''))
    rows = doc_bitonal_page(8, 4, 200)[len(small(0) + info(8, 4, 200)):]
    write('docarchive', 'legacy-inline', small(0) + properties + rows)


if __name__ == '__main__':
    record_seeds()
    archive_seeds()
    codec_seeds()
    text_seeds()
    image_seeds()
    layout_seeds()
    document_seeds()
    sys.stdout.write('seeds written to %s\n' % CORPUS)
