#!/usr/bin/env python3
"""Writes LetterCodeTables.inc and CodePageGroupTables.inc: the letter-code numbering, its case attributes and case pairs, and the
upper halves of the nine single-byte code-page groups.

The numbering itself is this component's own data format and is written out below as runs; the case
attributes and case pairs come from Python's Unicode database, the code-page halves from Python's codecs
with the group's own deviations applied. Run from anywhere: python3 gen_grinfo.py
"""

import os
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'LetterCodeTables.inc')
GROUPS_OUT = os.path.join(HERE, '..', 'CodePageGroupTables.inc')

# (first code, [characters]) or (first code, count, first character) runs. Vacant codes are U+0000.
RUNS = [
	(0, [0x0000]), (1, [0x005E]), (2, 62, 0x0020), (64, [0]), (65, [0x005F]), (66, 26, 0x0061),
	(92, [0x00C0, 0x00E0, 0x00C2, 0x00E2, 0x00C7, 0x00E7, 0x00C8, 0x00E8, 0x00C9, 0x00E9, 0x00CA, 0x00EA,
		0x00CB, 0x00EB, 0x00CE, 0x00EE, 0x00CF, 0x00EF, 0x00D4, 0x00F4, 0x00D6, 0x00F6, 0x00D9, 0x00F9,
		0x00DB, 0x00FB, 0x00DC, 0x00FC, 0x00C4, 0x00E4]),
	(122, [0x00DF]),
	(123, [0x0406, 0x0456, 0x0407, 0x0457, 0x0404, 0x0454, 0x0490, 0x0491, 0x040E, 0x045E]),
	(133, [0x007B]), (134, 2, 0x007D), (136, [0x00B7]), (137, [0x2122]), (138, [0x00A9]), (139, [0x00AB]),
	(140, [0x00AE]), (141, 2, 0x00B0), (143, [0x00BB]), (144, [0x2116]), (145, [0x00A7]),
	(146, 6, 0x0410), (152, [0x0401]), (153, 32, 0x0416), (185, [0x0451]), (186, 26, 0x0436),
	(212, [0x00AC, 0x0060, 0x201E, 0x201D, 0x201C, 0x007C, 0x2028, 0x2019, 0x2018, 0x00D8, 0x00F8, 0x201A,
		0x0192, 0x2026, 0x2020, 0x2021, 0x2030, 0x0160, 0x2039, 0x0152, 0x2022, 0x2013, 0x2014, 0x02C6,
		0x02DC, 0x0161, 0x203A, 0x0153, 0x0178]),
	(241, 6, 0x00A1), (247, [0x00A8]), (248, [0x00AA]), (249, [0]), (250, [0x00AD]), (251, [0x00AF]),
	(252, 5, 0x00B2), (257, 3, 0x00B8), (260, 4, 0x00BC), (264, [0x00C1]), (265, [0x00C3]),
	(266, 2, 0x00C5), (268, 2, 0x00CC), (270, 4, 0x00D0), (274, [0x00D5]), (275, [0x00D7]),
	(276, [0x00DA]), (277, 2, 0x00DD), (279, [0x00E1]), (280, [0x00E3]), (281, 2, 0x00E5),
	(283, 2, 0x00EC), (285, 4, 0x00F0), (289, [0x00F5]), (290, [0x00F7]), (291, [0x00FA]),
	(292, 3, 0x00FD),
	(295, [0x0402, 0x0403, 0x0453, 0x0409, 0x040A, 0x040B, 0x040F, 0x0452, 0x0459, 0x045A, 0x045C, 0x045F,
		0x0408, 0x0458, 0x0405, 0x0455, 0x040C, 0x045B]),
	(313, 31, 0x0001), (344, 3, 0x007F), (347, [0x0088]), (348, 4, 0x008D), (352, [0x0098]),
	(353, 2, 0x009D), (355, [0x00A0]), (356, [0x0083]), (357, [0x008A]), (358, [0x008C]), (359, [0x009A]),
	(360, [0x009C]), (361, [0x009F]),
	(362, 82, 0x0100), (444, 12, 0x0154), (456, 22, 0x0162), (478, 7, 0x0179), (485, 6, 0x01FA),
	(491, [0x02C7]), (492, 2, 0x02D8), (494, [0x02DB]), (495, [0x02DD]),
	(496, [0x04D8, 0x04D9, 0x04E8, 0x04E9, 0x04AE, 0x04AF, 0x0496, 0x0497, 0x04A2, 0x04A3, 0x04BA, 0x04BB]),
	(508, [0x201B]), (509, 2, 0x2032), (511, [0x2044]), (512, [0x2105]), (513, [0x2113]), (514, [0x2126]),
	(515, [0x212E]), (516, 4, 0x215B), (520, 6, 0x2190), (526, [0x21A8]), (527, [0x2202]), (528, [0x2206]),
	(529, [0x220F]), (530, 2, 0x2211), (532, [0x2215]), (533, [0x2219]), (534, [0x2260]), (535, [0x2640]),
	(536, [0x2642]), (537, [0x2660]), (538, [0x2663]), (539, 2, 0x2665), (541, 4, 0),
	(545, [0x037E]), (546, [0x0387]),
	(547, [0x03A3, 0x03C3, 0x03A6, 0x0393, 0x0398, 0x03B1, 0x03B4, 0x03B5, 0x03C0, 0x03C4, 0x03C6]),
	(558, 2, 0),
	(560, [0x20A7]), (561, [0x221E]), (562, [0x2229]), (563, [0x2248]), (564, [0x2261]), (565, 2, 0x2264),
	(567, 6, 0),
	(573, 2, 0xF8FC), (575, [0x03A9]), (576, 3, 0xF8F9),
	(579, 3, 0x0384), (582, 3, 0x0388), (585, [0x038C]), (586, 5, 0x038E), (591, 4, 0x0394),
	(595, 9, 0x0399), (604, 2, 0x03A4), (606, 2, 0x03A7), (608, 7, 0x03AA), (615, 2, 0x03B2),
	(617, 10, 0x03B6), (627, 2, 0x03C1), (629, [0x03C5]), (630, 8, 0x03C7),
	(638, [0x0082]), (639, 2, 0x0084), (641, [0x0087]), (642, 2, 0x0093), (644, [0x2015]), (645, [0x20AC]),
	(646, 2, 0x20A3),
	(648, 6, 0x1E80), (654, 2, 0x1EF2), (656, 2, 0xFB01), (658, [0x02C9]), (659, [0x02DA]), (660, 2, 0x04D4),
	(662, 38, 0x0531), (700, 39, 0x0561), (739, 5, 0x055A), (744, 2, 0x0589), (746, [0x2741]),
	(747, 2, 0x200E), (749, [0x20AA]),
	(750, 27, 0x05D0), (777, 3, 0x05F0), (780, [0x05BE]), (781, [0x05C0]), (782, [0x05C3]), (783, 2, 0x05F3),
]

LETTER_COUNT = 785


def expand_runs():
	chars = [None] * LETTER_COUNT
	for run in RUNS:
		if len(run) == 2:
			first, values = run
		else:
			first, count, start = run
			values = [start + k if start else 0 for k in range(count)]
		for k, ch in enumerate(values):
			assert chars[first + k] is None, first + k
			chars[first + k] = ch
	assert all(ch is not None for ch in chars)
	used = [ch for ch in chars if ch]
	assert len(used) == len(set(used)) == 770
	return chars


# Case attributes follow the general classes of the current Unicode database (where U+00AA and U+00BA are
# no longer lower-case letters). Three letter-like symbols are caseless by choice.
UCD = unicodedata
CASELESS = {0x00B5, 0x2113, 0x2126}


def attribute(ch):
	if ch == 0 or ch in CASELESS or 0x05D0 <= ch <= 0x05F2:
		return 0
	cat = UCD.category(chr(ch))
	return 2 if cat == 'Lu' else 1 if cat == 'Ll' else 0


def simple_upper(ch):
	u = chr(ch).upper()
	return ord(u) if len(u) == 1 else ch


def simple_lower(ch):
	u = chr(ch).lower()
	return ord(u) if len(u) == 1 else ch


def case_pairs(chars, attrs):
	code_of = {ch: c for c, ch in enumerate(chars) if ch}
	upper, lower = [], []
	for c, ch in enumerate(chars):
		if attrs[c] == 1:
			if ch == 0x017F:
				continue  # the long s keeps its form
			target = {0x0390: 0x03AA, 0x03B0: 0x03AB}.get(ch, simple_upper(ch))
			if target != ch and target in code_of:
				upper.append((c, code_of[target]))
		elif attrs[c] == 2:
			target = simple_lower(ch)
			if ch == 0x0130:
				target = 0x0069
			assert target in code_of and target != ch, hex(ch)
			lower.append((c, code_of[target]))
	return upper, lower


# Code-page groups: the codec whose upper half the group follows and the group's own deviations.
def c1(*bytes_):
	return {b: b for b in bytes_}


def armenian_half():
	table = {0xA0: 0x00A0, 0xA1: 0x2741, 0xA2: 0x00A7, 0xA3: 0x0589, 0xA4: 0x0029, 0xA5: 0x0028,
		0xA6: 0x00BB, 0xA7: 0x00AB, 0xA8: 0x0587, 0xA9: 0x002E, 0xAA: 0x055D, 0xAB: 0x002C, 0xAC: 0x2013,
		0xAD: 0x058A, 0xAE: 0x2026, 0xAF: 0x055C, 0xB0: 0x055B, 0xB1: 0x055E, 0xFE: 0x055A, 0xFF: 0x055A}
	for k in range(38):
		table[0xB2 + 2 * k] = 0x0531 + k
		table[0xB3 + 2 * k] = 0x0561 + k
	return table


def hebrew_without_points():
	table = c1(0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F)
	for b in list(range(0xC0, 0xCE)) + [0xCF, 0xD1, 0xD2] + list(range(0xD9, 0xE0)) + [0xFB, 0xFC, 0xFF]:
		table[b] = 0x003F
	return table


KAZAKH = {0x80: 0x04D8, 0x8A: 0x04E8, 0x8C: 0x04AE, 0x8D: 0x0496, 0x8E: 0x04A2, 0x8F: 0x04BA,
	0x90: 0x04D9, 0x9A: 0x04E9, 0x9C: 0x04AF, 0x9D: 0x0497, 0x9E: 0x04A3, 0x9F: 0x04BB}

GROUPS = [
	(1, 'cp1252', c1(0x81, 0x8D, 0x8F, 0x90, 0x9D)),
	(2, 'cp1251', c1(0x98)),
	(3, 'cp1250', c1(0x81, 0x83, 0x88, 0x90, 0x98)),
	(4, 'cp1257', {**c1(0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F), 0xA1: 0xF8FC, 0xA5: 0xF8FD}),
	(5, 'cp1254', c1(0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E)),
	(6, 'cp1253', {**c1(0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F),
		0xAA: 0xF8F9, 0xD2: 0xF8FA, 0xFF: 0xF8FB}),
	(7, 'cp1251', {**c1(0x98), **KAZAKH}),
	(8, 'cp1252', {**c1(0x81, 0x8D, 0x8F, 0x90, 0x9D), **armenian_half()}),
	(9, 'cp1255', hebrew_without_points()),
]
# Where two bytes give one character, the reverse table takes the last byte unless listed here.
REVERSE_FIRST = {8: [0x055A], 9: [0x003F]}


def group_half(codec, dev):
	half = []
	for b in range(0x80, 0x100):
		if b in dev:
			half.append(dev[b])
			continue
		try:
			half.append(ord(bytes([b]).decode(codec)))
		except UnicodeDecodeError:
			raise SystemExit('byte %02X of %s has no character and no deviation' % (b, codec))
	return half


def main():
	chars = expand_runs()
	attrs = [attribute(ch) for ch in chars]
	assert attrs.count(2) == 251 and attrs.count(1) == 262, (attrs.count(2), attrs.count(1))
	upper, lower = case_pairs(chars, attrs)
	code_of = {ch: c for c, ch in enumerate(chars) if ch}
	out = []
	w = out.append
	w('// Generated by tools/gen_grinfo.py: the letter-code numbering, case data and code-page groups.\n')
	w('// Regenerate instead of editing.\n\n')
	w('// Runs of the character column: {first code, count, first character}; a zero character marks vacant codes.\n')
	w('static constexpr TLetterRun LetterRuns[] = {\n')
	c = 0
	runs = []
	while c < LETTER_COUNT:
		start = c
		while c + 1 < LETTER_COUNT and ((chars[c + 1] == chars[c] + 1 and chars[c]) or (chars[c] == 0 and chars[c + 1] == 0 and c + 1 != 1)):
			c += 1
		runs.append((start, c - start + 1, chars[start]))
		c += 1
	for i in range(0, len(runs), 4):
		w('\t' + ' '.join('{%d, %d, 0x%04X},' % r for r in runs[i:i + 4]) + '\n')
	w('};\n\n')
	w('// Case attribute of every code, one digit each: 0 caseless, 1 lower case, 2 upper case.\n')
	w('static constexpr char LetterCaseAttributes[] =\n')
	digits = ''.join(str(a) for a in attrs)
	for i in range(0, len(digits), 96):
		w('\t"%s"\n' % digits[i:i + 96])
	w('\t;\n\n')
	w('// Default upper-case map: {lower-case code, upper-case code}; unlisted codes map to themselves.\n')
	w('static constexpr TLetterPair UpperCasePairs[] = {\n')
	for i in range(0, len(upper), 8):
		w('\t' + ' '.join('{%d, %d},' % p for p in upper[i:i + 8]) + '\n')
	w('};\n\n')
	w('// Default lower-case map: {upper-case code, lower-case code}.\n')
	w('static constexpr TLetterPair LowerCasePairs[] = {\n')
	for i in range(0, len(lower), 8):
		w('\t' + ' '.join('{%d, %d},' % p for p in lower[i:i + 8]) + '\n')
	w('};\n\n')
	with open(OUT, 'w') as f:
		f.write(''.join(out))
	out = []
	w = out.append
	w('// Generated by tools/gen_grinfo.py: the upper halves of the code-page groups 1 to 9.\n')
	w('// Regenerate instead of editing.\n\n')
	w('// Bytes 80-FF of the code-page groups 1 to 9, as characters.\n')
	w('static constexpr unsigned short CodePageGroupUpperHalves[9][128] = {\n')
	for group, codec, dev in GROUPS:
		half = group_half(codec, dev)
		for ch in half:
			assert ch in code_of, (group, hex(ch))
		w('\t{ // group %d\n' % group)
		for i in range(0, 128, 16):
			w('\t\t' + ' '.join('0x%04X,' % ch for ch in half[i:i + 16]) + '\n')
		w('\t},\n')
	w('};\n\n')
	w('// Characters that the reverse table of a group writes with the first of their bytes.\n')
	w('static constexpr TGroupPreference ReverseFirstByte[] = {\n')
	for group, chs in REVERSE_FIRST.items():
		for ch in chs:
			w('\t{%d, 0x%04X},\n' % (group, ch))
	w('};\n')
	with open(GROUPS_OUT, 'w') as f:
		f.write(''.join(out))


if __name__ == '__main__':
	main()
