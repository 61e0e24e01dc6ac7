// Links the imaging library's C++ interface from the installed tree and loads it with its platform layers.
#include <Image/ImageFiles.h>

#include <cstdio>

int main()
{
	void (*const volatile makeName)(ZObj::CUnicodeString&, const ZObj::CUnicodeString&, const ZObj::CUnicodeString&) =
		&Image::MakeTempFileName;
	if (makeName == nullptr) {
		return 1;
	}
	std::puts("imaging libraries loaded");
	return 0;
}
