#pragma once
// A text line of a CJK page as the direction detector grows it: it starts as
// one letter and swallows other lines. The line refers to its letters without
// owning them (they stay in the letter containers); its own child list is
// normally empty. Its flags carry both line bits whatever its direction, which
// lives in `Vertical` only.

#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/Array.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

class CCJKLineImageObject : public CImageObject {
public:
	// A line of one letter (not null: internal error): the letter's rectangle and
	// counters, the two line bits plus the letter's IOF_Inverted, value -1/1.
	static CCJKLineImageObject* Create(bool vertical, CImageObject* letter);

	// A new line with the same direction, copies of the children and the same
	// letters; rectangle and counters zero, flags those of a new line, value
	// -1/1.
	CImageObject* Clone() const override;
	// Takes over another CJK line (an internal error for anything else): its
	// letters appended in order, children merged by position, rectangle united,
	// counters added, flags ORed. `other` is deleted.
	void Absorb(CImageObject* other) override;

	// Across the line: the far / near edge of its letters, clipped to the line;
	// the line's own edge when it has no letters.
	virtual int LettersEnd() const;
	virtual int LettersStart() const;

	bool IsVertical() const { return vertical; }
	int LetterCount() const { return letters.Size(); }
	CImageObject* Letter(int index) const { return letters[index]; }

	// The score the page steps compute for the line.
	ZObj::rational Value;

private:
	explicit CCJKLineImageObject(bool vertical);

	ZObj::CArray<CImageObject*> letters;
	bool vertical;
};

} // namespace DAEmbed_PAVO4
