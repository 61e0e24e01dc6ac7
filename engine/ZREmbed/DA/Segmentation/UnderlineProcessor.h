#pragma once
// Underline removal: a horizontal rule drawn under words that cover most of its length is an underline,
// not a separator, unless it touches a vertical rule (then it belongs to a table or a box).

#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

class CUnderlineProcessor {
public:
	// The object whose children are the words, in position order; a null owner is an internal error.
	void SetOwner(const CImageObject* owner);
	// Destroys the underlines among the container's children that are at most `maxWidth` wide.
	void Process(CImageObject* container, int32_t maxWidth);

private:
	const CImageObject* owner = nullptr;
};

// Whether a horizontal rule touches a vertical rule among its siblings.
bool IsNearVerticalSeparator(const CImageObject* line);

} // namespace DAEmbed_PAVO4
