#include "DAParameters.h"

#include <Manager/ZREmbedModule.h>
#include <ZObj/Exceptions.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

namespace {

void*& parameterSlot()
{
	return CurrentAnalysisContext().Slots[CZREmbedThreadContext::AnalysisParameters];
}

} // namespace

CZREmbedThreadContext& CurrentAnalysisContext()
{
	CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
	if (context == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: context == nullptr", 0);
	}
	return *context;
}

CDAParameters::CDAParameters(int32_t resolution, bool isCjk, bool noCjkAnalyzer, bool flag20)
	: IsCjk(isCjk), NoCjkAnalyzer(noCjkAnalyzer), Flag20(flag20), Resolution(resolution), SingDetResult(false),
	  SingDetEnabled(false), ClassifierStepEnabled(false), Previous(nullptr)
{
	void*& slot = parameterSlot();
	if (slot != nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: slot != nullptr", 0);
	}
	slot = this;
}

CDAParameters::CDAParameters(TNested)
	: IsCjk(false), NoCjkAnalyzer(false), Flag20(false), Resolution(0), SingDetResult(false), SingDetEnabled(false),
	  ClassifierStepEnabled(false), Previous(nullptr)
{}

void CDAParameters::PushResolution(int32_t resolution)
{
	CDAParameters& current = Current();
	Resolution = resolution;
	IsCjk = current.IsCjk;
	NoCjkAnalyzer = current.NoCjkAnalyzer;
	Flag20 = current.Flag20;
	SingDetResult = current.SingDetResult;
	SingDetEnabled = current.SingDetEnabled;
	ClassifierStepEnabled = current.ClassifierStepEnabled;
	Previous = &current;
	parameterSlot() = this;
}

CDAParameters::~CDAParameters()
{
	if (Previous == nullptr) {
		CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
		if (context != nullptr && context->Slots[CZREmbedThreadContext::AnalysisParameters] == this) {
			context->Slots[CZREmbedThreadContext::AnalysisParameters] = nullptr;
		}
	}
}

void CDAParameters::PopResolution()
{
	CZREmbedThreadContext* context = CurrentZREmbedModule().GetThreadContext();
	if (context != nullptr) {
		context->Slots[CZREmbedThreadContext::AnalysisParameters] = Previous;
	}
}

CDAParameters& CDAParameters::Current()
{
	void* frame = parameterSlot();
	if (frame == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: frame == nullptr", 0);
	}
	return *static_cast<CDAParameters*>(frame);
}

void CDAParameters::SetSingDetResult(CDAParameters& frame, bool value)
{
	if (frame.Flag20) {
		if (frame.SingDetResult) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: frame.SingDetResult", 0);
		}
		return;
	}
	frame.SingDetResult = value;
}

int32_t ScaleByResolution(int32_t numerator, int32_t denominator, int32_t resolution)
{
	ZOBJ_ASSERT(denominator > 0);
	int64_t product = static_cast<int64_t>(numerator) * resolution;
	int64_t divisor = denominator;
	if (product != static_cast<int32_t>(product)) {
		ZObj::rational::reduce(product, divisor);
	}
	int64_t result = product / divisor;
	if (product < 0 && result * divisor != product) {
		result--;
	}
	return static_cast<int32_t>(result);
}

int32_t ScaleByResolution(int32_t numerator, int32_t denominator)
{
	return ScaleByResolution(numerator, denominator, CDAParameters::Current().Resolution);
}

} // namespace DAEmbed_PAVO4
