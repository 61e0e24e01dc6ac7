#!/usr/bin/env python3
"""Writes ../src/UnicodeTables.inc: the general-category sets (Unicode 5.0.0, U+0000..U+FFFF) and the
letter-case sets (Unicode 3.2 based) as code-point ranges.

Sources: Python's unicodedata (the current database and its 3.2.0 copy) and the "present in 5.0" table
of the Perl installation (lib/unicore/lib/In/5_0.pl). A character present in 5.0 takes its class of 3.2
when it existed then, else its current class; the class changes listed below are the ones that fall
between 3.2 and 5.0, and the patches the ones after 5.0 for characters added since 3.2.
Run: python3 gen_unicode.py
"""

import glob
import os
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'src', 'UnicodeTables.inc')

CATEGORIES = ['Lu', 'Ll', 'Lt', 'Lm', 'Lo', 'Mn', 'Mc', 'Me', 'Nd', 'Nl', 'No', 'Pc', 'Pd', 'Ps', 'Pe', 'Pi',
	'Pf', 'Po', 'Sm', 'Sc', 'Sk', 'So', 'Zs', 'Zl', 'Zp', 'Cc', 'Cf', 'Cs', 'Co', 'Cn']


def present_in_5_0():
	path = sorted(glob.glob('/usr/share/perl/*/unicore/lib/In/5_0.pl'))[-1]
	body = open(path).read().split("<<'END';\n")[1].split('\nEND')[0].split('\n')
	assert body[0].startswith('V')
	values = [int(x) for x in body[1:] if x.strip()]
	present = set()
	for i in range(0, len(values), 2):
		high = values[i + 1] if i + 1 < len(values) else 0x110000
		present.update(range(values[i], min(high, 0x10000)))
	return present


IDEOGRAPH_FIRST = 0x4E00
IDEOGRAPH_LAST = 0x9FA5


def rng(a, b):
	return list(range(a, b + 1))


# Characters of 3.2 whose class changed between 3.2 and 5.0: they take their current class.
CHANGED_BY_5_0 = set([0x00AD, 0x0294, 0x02B9, 0x02BA, 0x1734, 0x02C6, 0x02C7, 0x02C8, 0x02C9, 0x02CA, 0x02CB, 0x02CC, 0x02CD, 0x02CE,
	0x02CF, 0x02EC, 0x200B, 0x2118, 0x2132, 0x2183, 0x23B4, 0x23B5, 0x23B6, 0x166D, 0x30FB, 0xFF65]
	+ rng(0x1369, 0x1371))
# Characters added after 3.2 whose class changed after 5.0: their class in 5.0.
PATCHES = dict([(c, 'Mc') for c in rng(0x19B0, 0x19C0) + [0x19C8, 0x19C9]]
	+ [(0x180E, 'Zs'), (0x0CF1, 'So'), (0x0CF2, 'So')])


def category_5_0(c, present):
	if c not in present:
		return 'Cn'
	if c in PATCHES:
		return PATCHES[c]
	old = unicodedata.ucd_3_2_0.category(chr(c))
	if old == 'Cn' or c in CHANGED_BY_5_0:
		return unicodedata.category(chr(c))
	return old


def jis_x_0208_kanji():
	kanji = set()
	for row in range(0xB0, 0xF5):
		for cell in range(0xA1, 0xFF):
			try:
				ch = ord(bytes([row, cell]).decode('euc_jp'))
			except UnicodeDecodeError:
				continue
			if 0x4E00 <= ch <= 0x9FA5:
				kanji.add(ch)
	return kanji


def letter_case_sets():
	ucd = unicodedata.ucd_3_2_0
	cat = [ucd.category(chr(c)) for c in range(0x10000)]
	upper = {c for c in range(0x10000) if cat[c] == 'Lu'}
	upper -= set([0x0220, 0x03D8, 0x03F4, 0x048A, 0x04C5, 0x04C9, 0x04CD, 0x0500, 0x0502, 0x0504, 0x0506, 0x0508,
		0x050A, 0x050C, 0x050E, 0x213E, 0x213F, 0x2145])
	upper |= {0xE012, 0xE014}
	lower = {c for c in range(0x10000) if cat[c] == 'Ll'}
	lower -= set([0x03D9, 0x03F5, 0x048B, 0x04C6, 0x04CA, 0x04CE, 0x0501, 0x0503, 0x0505, 0x0507, 0x0509, 0x050B,
		0x050D, 0x050F, 0x2071, 0x213D] + rng(0x2146, 0x2149))
	lower |= {0xE013, 0xE015}
	title = {c for c in range(0x10000) if cat[c] == 'Lt'}
	alpha = {c for c in range(0x10000) if cat[c] in ('Lu', 'Ll', 'Lt', 'Lm', 'Lo')}
	removed = [0x0220] + rng(0x02D0, 0x02D1) + rng(0x03D8, 0x03D9) + rng(0x03F4, 0x03F5) + rng(0x048A, 0x048B) \
		+ rng(0x04C5, 0x04C6) + rng(0x04C9, 0x04CA) + rng(0x04CD, 0x04CE) + rng(0x0500, 0x050F) + [0x0640] \
		+ rng(0x066E, 0x066F) + [0x07B1, 0x0EC6] + rng(0x10F7, 0x10F8) + rng(0x1700, 0x170C) + rng(0x170E, 0x1711) \
		+ rng(0x1720, 0x1731) + rng(0x1740, 0x1751) + rng(0x1760, 0x176C) + rng(0x176E, 0x1770) + [0x17D7, 0x17DC, 0x1843, 0x2071] \
		+ rng(0x213D, 0x213F) + rng(0x2145, 0x2149) + [0x3005] + rng(0x3031, 0x3035) + rng(0x303B, 0x303C) \
		+ rng(0x3095, 0x3096) + rng(0x309D, 0x309F) + rng(0x30FC, 0x30FF) + rng(0x31F0, 0x31FF) + rng(0xFA30, 0xFA6A) \
		+ [0xFE73, 0xFF70] + rng(0xFF9E, 0xFF9F)
	alpha -= set(removed)
	kanji = jis_x_0208_kanji() - {0x783A, 0x7B45}
	alpha = {c for c in alpha if not (0x4E00 <= c <= 0x9FA5) or c in kanji}
	alpha = {c for c in alpha if not (0x3400 <= c <= 0x4DB5) or c in (0x3400, 0x4DB5)}
	alpha = {c for c in alpha if not (0xAC00 <= c <= 0xD7A3) or c in (0xAC00, 0xD7A3)}
	added = [0x0345] + rng(0x064B, 0x0655) + [0x0670] + rng(0x06D6, 0x06DC) + rng(0x06E1, 0x06E4) + rng(0x06E7, 0x06E8) \
		+ [0x06ED, 0x0711] + rng(0x0730, 0x073F) + rng(0x07A6, 0x07B0) + rng(0x0901, 0x0903) + rng(0x093E, 0x094C) \
		+ rng(0x0962, 0x0963) + rng(0x0981, 0x0983) + rng(0x09BE, 0x09C4) + rng(0x09C7, 0x09C8) + rng(0x09CB, 0x09CC) \
		+ [0x09D7] + rng(0x09E2, 0x09E3) + [0x0A02] + rng(0x0A3E, 0x0A42) + rng(0x0A47, 0x0A48) + rng(0x0A4B, 0x0A4C) \
		+ rng(0x0A70, 0x0A71) + rng(0x0A81, 0x0A83) + rng(0x0ABE, 0x0AC5) + rng(0x0AC7, 0x0AC9) + rng(0x0ACB, 0x0ACC) \
		+ rng(0x0B01, 0x0B03) + rng(0x0B3E, 0x0B43) + rng(0x0B47, 0x0B48) + rng(0x0B4B, 0x0B4C) + rng(0x0B56, 0x0B57) \
		+ [0x0B82] + rng(0x0BBE, 0x0BC2) + rng(0x0BC6, 0x0BC8) + rng(0x0BCA, 0x0BCC) + [0x0BD7] + rng(0x0C01, 0x0C03) \
		+ rng(0x0C3E, 0x0C44) + rng(0x0C46, 0x0C48) + rng(0x0C4A, 0x0C4C) + rng(0x0C55, 0x0C56) + rng(0x0C82, 0x0C83) \
		+ rng(0x0CBE, 0x0CC4) + rng(0x0CC6, 0x0CC8) + rng(0x0CCA, 0x0CCC) + rng(0x0CD5, 0x0CD6) + rng(0x0D02, 0x0D03) \
		+ rng(0x0D3E, 0x0D43) + rng(0x0D46, 0x0D48) + rng(0x0D4A, 0x0D4C) + [0x0D57] + rng(0x0D82, 0x0D83) \
		+ rng(0x0DCF, 0x0DD4) + [0x0DD6] + rng(0x0DD8, 0x0DDF) + rng(0x0DF2, 0x0DF3) + [0x0E31] + rng(0x0E34, 0x0E3A) \
		+ rng(0x0E47, 0x0E4E) + [0x0EB1] + rng(0x0EB4, 0x0EB9) + rng(0x0EBB, 0x0EBC) + [0x0ECD] + rng(0x0F71, 0x0F81) \
		+ rng(0x0F90, 0x0F97) + rng(0x0F99, 0x0FBC) + rng(0x102C, 0x1032) + [0x1036, 0x1038] + rng(0x1056, 0x1059) \
		+ rng(0x17B4, 0x17C8) + [0x18A9] + rng(0x2160, 0x2183) + [0x3007] + rng(0x3021, 0x3029) + rng(0x3038, 0x303A) \
		+ rng(0xE012, 0xE015)
	alpha |= set(added)
	return [upper, lower, title, alpha]


def ranges(codes):
	result = []
	for c in sorted(codes):
		if result and result[-1][1] + 1 == c:
			result[-1][1] = c
		else:
			result.append([c, c])
	return result


def write_set(w, name, codes):
	rs = ranges(codes)
	w('static constexpr TCodeRange %s[] = {\n' % name)
	for i in range(0, len(rs), 8):
		w('\t' + ' '.join('{0x%04X, 0x%04X},' % tuple(r) for r in rs[i:i + 8]) + '\n')
	w('};\n')


def main():
	present = present_in_5_0()
	sets = {name: set() for name in CATEGORIES}
	for c in range(0x10000):
		sets[category_5_0(c, present)].add(c)
	out = []
	w = out.append
	w('// Generated by tools/gen_unicode.py from the Unicode data of Python and Perl. Regenerate instead of\n')
	w('// editing. Each set is a list of inclusive code-point ranges.\n\n')
	w('// General categories of Unicode 5.0.0 in U+0000..U+FFFF: %s.\n' % ', '.join(
		'%s %d' % (name, len(sets[name])) for name in CATEGORIES))
	for name in CATEGORIES:
		write_set(w, 'Category' + name, sets[name])
	w('\n#define CATEGORY_RANGES(name) name, sizeof(name) / sizeof(name[0])\n')
	w('static constexpr TRangeList CategoryRanges[%d] = {\n' % len(CATEGORIES))
	for name in CATEGORIES:
		w('\t{CATEGORY_RANGES(Category%s)},\n' % name)
	w('};\n\n')
	case_names = ['Uppercase', 'Lowercase', 'Titlecase', 'Alphabetic']
	case_sets = letter_case_sets()
	# The JIS X 0208 kanji of the alphabetic set are scattered over the unified ideographs: a bitmap of
	# U+4E00..U+9FA5 holds them, the ranges hold the rest.
	alphabetic = case_sets[3]
	bits = [0] * ((IDEOGRAPH_LAST - IDEOGRAPH_FIRST + 1 + 7) // 8)
	for c in alphabetic:
		if IDEOGRAPH_FIRST <= c <= IDEOGRAPH_LAST:
			bits[(c - IDEOGRAPH_FIRST) >> 3] |= 1 << ((c - IDEOGRAPH_FIRST) & 7)
	w('// Letter-case sets: %s.\n' % ', '.join('%s %d' % (n, len(s)) for n, s in zip(case_names, case_sets)))
	for name, codes in zip(case_names, case_sets):
		if name == 'Alphabetic':
			codes = {c for c in codes if not IDEOGRAPH_FIRST <= c <= IDEOGRAPH_LAST}
		write_set(w, 'LetterCase' + name, codes)
	w('// Alphabetic members among U+%04X..U+%04X, bit (c - U+%04X) of the bytes, lowest bit first.\n' % (
		IDEOGRAPH_FIRST, IDEOGRAPH_LAST, IDEOGRAPH_FIRST))
	w('static constexpr ZObj::uint16 AlphabeticIdeographFirst = 0x%04X;\n' % IDEOGRAPH_FIRST)
	w('static constexpr unsigned char AlphabeticIdeographBits[%d] = {\n' % len(bits))
	for i in range(0, len(bits), 32):
		w('\t' + ''.join('%d,' % b for b in bits[i:i + 32]) + '\n')
	w('};\n')
	w('static constexpr TRangeList LetterCaseRanges[4] = {\n')
	for name in case_names:
		w('\t{CATEGORY_RANGES(LetterCase%s)},\n' % name)
	w('};\n#undef CATEGORY_RANGES\n')
	with open(OUT, 'w') as f:
		f.write(''.join(out))
	print(', '.join('%s %d' % (name, len(sets[name])) for name in CATEGORIES))
	print(', '.join('%s %d' % (n, len(s)) for n, s in zip(case_names, case_sets)))


if __name__ == '__main__':
	main()
