#!/usr/bin/env python3
"""Writes ../src/CodePageTables.inc: decoding tables and best-fit extras of the fifteen code pages.

Source: Python's codecs (the published code pages), with this engine's own choices for the positions a
code page leaves unassigned, the 1987 edition of ISO 8859-7, and the Windows preferences of code page
932. The exact encoding tables are the inverse of the decoding tables and are built by the library
itself. The best-fit extras are look-alike rules written out below. Run: python3 gen_codepages.py
"""

import os
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'src', 'CodePageTables.inc')

# Order of the rows: the number order; the library builds its hash buckets from it.
PAGES = [
	(437, 'cp437'), (932, 'cp932'), (1250, 'cp1250'), (1251, 'cp1251'), (1252, 'cp1252'),
	(1256, 'cp1256'), (28591, 'latin_1'), (28592, 'iso8859_2'), (28593, 'iso8859_3'),
	(28594, 'iso8859_4'), (28595, 'iso8859_5'), (28596, 'iso8859_6'), (28597, 'iso8859_7'),
	(28598, 'iso8859_8'), (28599, 'iso8859_9'),
]


def pua_run(first_char, bytes_):
	return {b: first_char + k for k, b in enumerate(bytes_)}


def iso8859_6_unassigned():
	missing = []
	for b in range(0xA0, 0x100):
		try:
			bytes([b]).decode('iso8859_6')
		except UnicodeDecodeError:
			missing.append(b)
	assert len(missing) == 45
	return pua_run(0xF7C8, missing)


# Positions that differ from the codec (or that the codec leaves unassigned).
OVERRIDES = {
	1250: {b: b for b in (0x81, 0x83, 0x88, 0x90, 0x98)},
	1251: {0x98: 0x98},
	1252: {b: b for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D)},
	28593: pua_run(0xF7F5, [0xA5, 0xAE, 0xBE, 0xC3, 0xD0, 0xE3, 0xF0]),
	28596: iso8859_6_unassigned(),
	28597: {0xA1: 0x02BD, 0xA2: 0x02BC, 0xA4: 0xF7C2, 0xA5: 0xF7C3, 0xAA: 0xF7C4, 0xAE: 0xF7C5, 0xD2: 0xF7C6,
		0xFF: 0xF7C7},
	28598: {**pua_run(0xF79C, [0xA1] + list(range(0xBF, 0xDF)) + list(range(0xFB, 0x100))), 0xAF: 0x203E},
}


def single_byte_table(number, codec):
	table = [0] * 256
	over = OVERRIDES.get(number, {})
	for b in range(1, 256):
		if b in over:
			table[b] = over[b]
			continue
		table[b] = ord(bytes([b]).decode(codec))
	return table


# Code page 932 ------------------------------------------------------------------------------------------
JIS_LEADS = list(range(0x81, 0x85)) + list(range(0x88, 0xA0)) + list(range(0xE0, 0xEB))
NEC_LEAD = 0x87
IBM_LEADS = [0xFA, 0xFB, 0xFC]
PUA_LEADS = list(range(0xF0, 0xFA))
LEADS = sorted(JIS_LEADS + [NEC_LEAD] + PUA_LEADS + IBM_LEADS)
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def sjis_tables():
	singles = [0] * 256
	for b in range(1, 0x81):
		singles[b] = b
	for b in range(0xA1, 0xE0):
		singles[b] = 0xFF61 + b - 0xA1
	singles[0xA0] = 0xF8F0
	singles[0xFD], singles[0xFE], singles[0xFF] = 0xF8F1, 0xF8F2, 0xF8F3
	# Every pair the codec decodes, with the rank of its range: JIS rows, then NEC row 13, then the IBM
	# extensions. The NEC-selected IBM rows (ED, EE) are left out.
	candidates = {}
	for lead in JIS_LEADS + [NEC_LEAD] + IBM_LEADS:
		rank = 0 if lead in JIS_LEADS else 1 if lead == NEC_LEAD else 2
		for trail in TRAILS:
			try:
				ch = ord(bytes([lead, trail]).decode('cp932'))
			except UnicodeDecodeError:
				continue
			candidates.setdefault(ch, []).append((rank, lead, trail))
	pairs = {}
	for ch, options in candidates.items():
		rank, lead, trail = min(options)
		pairs[(lead, trail)] = ch
	for k, lead in enumerate(PUA_LEADS):
		for i, trail in enumerate(TRAILS):
			pairs[(lead, trail)] = 0xE000 + k * len(TRAILS) + i
	assert pairs[(0x81, 0xE0)] == 0x2252 and pairs[(0x87, 0x54)] == 0x2160 and pairs[(0xFA, 0x40)] == 0x2170
	assert (0xFA, 0x4A) not in pairs
	assert 0xE757 == pairs[(0xF9, 0xFC)]
	count = sum(1 for c in singles if c) + len(pairs)
	assert count == 9401, count
	return singles, pairs


# Best fit -----------------------------------------------------------------------------------------------
QUOTES = {0x2018: "'", 0x2019: "'", 0x201A: "'", 0x201B: "'", 0x2032: "'", 0x2035: "'", 0x02B9: "'",
	0x02BC: "'", 0x02C8: "'", 0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2033: '"',
	0x2036: '"', 0x02BA: '"', 0x2039: '<', 0x203A: '>', 0x2010: '-', 0x2011: '-', 0x2012: '-', 0x2013: '-',
	0x2014: '-', 0x2015: '-', 0x2212: '-', 0x00AD: '-', 0x2026: '.', 0x2022: '.', 0x00B7: '.', 0x2122: 'T',
	0x2002: ' ', 0x2003: ' ', 0x2009: ' ', 0x200A: ' ', 0x00A0: ' ', 0x3000: ' ', 0x2044: '/', 0x2215: '/',
	0x2216: '\\', 0x2217: '*', 0x2223: '|', 0x2236: ':', 0x02C6: '^', 0x02DC: '~', 0x02C4: '^', 0x02CB: '`',
	0x02CD: '_', 0x2017: '_', 0x2024: '.', 0x2038: '^', 0x2264: '<', 0x2265: '>', 0x00D7: 'x', 0x00A6: '|'}
# Signs that read as a letter; the DOS code page writes them in lower case.
SIGN_LETTERS = {0x00A9: 'C', 0x00AE: 'R'}
# Code pages that keep to their own repertoire: no diacritic stripping and no compatibility forms.
NO_LOOKALIKES = {932, 1256}


def best_fit(number, exact):
	"""The extra entries of a code page's best-fit table that are not the default character."""
	extra = {}

	def add(ch, target):
		if ch in exact or ch in extra or len(target) != 1:
			return
		code = exact.get(ord(target))
		if code is not None and code < 0x100:
			extra[ch] = code

	for ch, target in QUOTES.items():
		add(ch, target)
	for ch, letter in SIGN_LETTERS.items():
		add(ch, letter.lower() if number == 437 else letter)
	if number != 932:
		for ch in range(0xFF01, 0xFF5F):
			add(ch, chr(ch - 0xFEE0))
	if number in NO_LOOKALIKES:
		return extra
	# Latin letters with diacritics (Latin-1 Supplement, Latin Extended-A and -B) give their base letter.
	for ch in range(0x00C0, 0x0250):
		decomposed = unicodedata.normalize('NFD', chr(ch))
		if len(decomposed) > 1 and all(unicodedata.category(m) == 'Mn' for m in decomposed[1:]):
			add(ch, decomposed[0])
	return extra


def write_u16_rows(w, values, indent='\t', per_line=16):
	for i in range(0, len(values), per_line):
		w(indent + ''.join('0x%04X,' % v for v in values[i:i + per_line]) + '\n')


def runs_of(items):
	runs = []
	for ch, byte in items:
		if runs and runs[-1][0] + runs[-1][1] == ch and runs[-1][2] + runs[-1][1] == byte:
			runs[-1][1] += 1
		else:
			runs.append([ch, 1, byte])
	return runs


def main():
	out = []
	w = out.append
	w('// Generated by tools/gen_codepages.py from the published code pages with this engine\'s own choices.\n')
	w('// Regenerate instead of editing.\n\n')
	tables = {}
	for number, codec in PAGES:
		if number == 932:
			continue
		tables[number] = single_byte_table(number, codec)
	singles, pairs = sjis_tables()

	w('// Characters of bytes 80-FF of every code page but 932; bytes 00-7F are ASCII in all of them.\n')
	w('static constexpr ZObj::uint16 SingleByteUpperHalves[%d][128] = {\n' % (len(PAGES) - 1))
	for number, _ in PAGES:
		if number == 932:
			continue
		assert tables[number][:128] == list(range(128)), number
		w('\t{ // %d\n' % number)
		write_u16_rows(w, tables[number][128:], '\t\t')
		w('\t},\n')
	w('};\n\n')

	w('// Code page 932: single bytes (lead bytes are 0 here and listed below).\n')
	w('static constexpr ZObj::uint16 SjisSingleBytes[256] = {\n')
	write_u16_rows(w, singles)
	w('};\n\n')
	w('// Lead bytes of code page 932 in ascending order; the private-use leads F0-F9 are decoded by rule.\n')
	w('static constexpr unsigned char SjisLeadBytes[%d] = {\n\t' % len(LEADS))
	w(' '.join('0x%02X,' % b for b in LEADS) + '\n};\n\n')
	w('// Characters of the pairs of each table lead byte (trail bytes 40-FC; 0: no character).\n')
	table_leads = [lead for lead in LEADS if lead not in PUA_LEADS]
	w('static constexpr ZObj::uint16 SjisPairs[%d][189] = {\n' % len(table_leads))
	for lead in table_leads:
		row = [pairs.get((lead, trail), 0) for trail in range(0x40, 0xFD)]
		w('\t{ // %02X\n' % lead)
		write_u16_rows(w, row, '\t\t', 24)
		w('\t},\n')
	w('};\n\n')

	w('// Best-fit replacements beyond the exact tables, as runs sorted by character: {first character, count,\n')
	w('// first byte}; characters without one get the default character.\n')
	for number, _ in PAGES:
		if number == 932:
			exact = {ch: b for b, ch in enumerate(singles) if ch}
			exact.update({ch: (lead << 8) | trail for (lead, trail), ch in pairs.items()})
		else:
			exact = {ch: b for b, ch in enumerate(tables[number]) if ch}
		exact[0] = 0
		extra = best_fit(number, exact)
		w('static constexpr TBestFit BestFit%d[] = {\n' % number)
		items = runs_of(sorted(extra.items()))
		for i in range(0, len(items), 8):
			w('\t' + ' '.join('{0x%04X, %d, 0x%02X},' % tuple(item) for item in items[i:i + 8]) + '\n')
		w('};\n\n')
	with open(OUT, 'w') as f:
		f.write(''.join(out))


if __name__ == '__main__':
	main()
