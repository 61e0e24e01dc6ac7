#include "RecognizerTestSupport.h"

#include <Manager/ZREmbedModule.h>
#include <ZObj/Exceptions.h>

#include <chrono>
#include <thread>

namespace RecognizerTest {

std::atomic<int> FrontsCreated{0};
std::atomic<int> FrontsDeleted{0};
std::atomic<int> ContextMismatches{0};

namespace {

class CTestFront : public IRecognizerFront {
public:
	// As a European front does: it lives in the slot of the context current at its creation.
	explicit CTestFront(bool european)
		: european(european), context(european ? CurrentZREmbedModule().GetThreadContext() : nullptr)
	{
		FrontsCreated++;
		if (european) {
			context->Slots[CZREmbedThreadContext::EuropeanRecognizer] = this;
		}
	}
	~CTestFront() override
	{
		FrontsDeleted++;
		if (european) {
			context->Slots[CZREmbedThreadContext::EuropeanRecognizer] = nullptr;
		}
	}

	void RecognizeLines(const ZObj::CArray<PAVO4::CTextLineImage>& lines, int flags,
						PAVO4::COwnedPtrArray<PAVO4::CTextLine>& results) override
	{
		checkContext();
		const bool reverse = (flags & VerticalLineFlag) != 0;
		for (int k = 0; k < lines.Size(); k++) {
			const PAVO4::CTextLineImage& line = lines[reverse ? lines.Size() - 1 - k : k];
			// Lines finish out of order on several workers.
			std::this_thread::sleep_for(std::chrono::microseconds((line.Baseline * 37) % 5 * 50));
			if (line.LetterHeight == FailLine) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"test line cannot be read", 0);
			}
			if (line.LetterHeight == GiveNoText) {
				continue;
			}
			ZObj::CArray<PAVO4::CTextChar> chars;
			for (uint32_t code : {static_cast<uint32_t>(L'A' + line.Baseline), static_cast<uint32_t>(L'0' + flags)}) {
				PAVO4::CTextChar& c = chars.Append();
				c.Rect = line.Rect;
				c.Variants.Add(PAVO4::CCharVariant{code, 200});
			}
			results.Add(new PAVO4::CTextLine(chars, 0));
		}
	}
	void BuildWordRects(const PAVO4::CTextLineImage& line, ZObj::CArray<ZObj::CRect>& wordRects) override
	{
		checkContext();
		const ZObj::CRect& r = line.Rect;
		const int middle = (r.left + r.right) / 2;
		wordRects.Add(ZObj::CRect(r.left, r.top, middle, r.bottom));
		wordRects.Add(ZObj::CRect(middle, r.top, r.right, r.bottom));
	}
	void SetResolution(int) override {}
	void SetOptions(bool, uint8_t, uint8_t, uint8_t) override {}

private:
	const bool european;
	CZREmbedThreadContext* const context;

	void checkContext() const
	{
		CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
		if (european && (context == nullptr || context->Slots[CZREmbedThreadContext::EuropeanRecognizer] != this)) {
			ContextMismatches++;
		}
	}
};

IRecognizerFront* CreateEuropean(const CRecognitionParams&, int, uint8_t, uint8_t, uint8_t)
{
	return new CTestFront(true);
}

IRecognizerFront* CreateCjk(const CRecognitionParams&, IRecognizerFront*, int, bool)
{
	return new CTestFront(false);
}

const CRecognizerFrontFactory TestFactory = {&CreateEuropean, &CreateCjk};

} // namespace

CTestFronts::CTestFronts() : previous(SetRecognizerFrontFactory(&TestFactory))
{
	FrontsCreated = 0;
	FrontsDeleted = 0;
	ContextMismatches = 0;
}

CTestFronts::~CTestFronts()
{
	SetRecognizerFrontFactory(previous);
}

PAVO4::CTextLineImage MakeLine(int id, int width, int behaviour)
{
	PAVO4::CTextLineImage line;
	const PAVO4::TRleRun emptyRow = PAVO4::RleTerminator();
	line.Image = PAVO4::CRleImage::FromRows(&emptyRow, 1, width);
	line.Baseline = id;
	line.LetterHeight = behaviour;
	line.Rect = ZObj::CRect(0, id * 10, width, id * 10 + 8);
	return line;
}

std::wstring Text(const PAVO4::CTextLine& line)
{
	const ZObj::CUnicodeString text = line.GetText();
	return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

} // namespace RecognizerTest
