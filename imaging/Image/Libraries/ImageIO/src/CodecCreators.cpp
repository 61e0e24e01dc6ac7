#include "../CodecServices.h"
#include "../ImageIOMessages.h"

namespace Image {

const char* const LzwServicesName = "Image.LzwServices";
const char* const CcittServicesName = "Image.CcittServices";
const char* const PackbitsServicesName = "Image.PackbitsServices";
const char* const ZipServicesName = "Image.ZipServices";
const char* const VelmoraLosslessServicesName = "Image.VelmoraLosslessServices";
const char* const JpegServicesName = "Image.JpegServices";
const char* const CcittParametersName = "Image.CcittParameters";

template <class TService> ZObj::CPtr<TService> CreateCodecService(const char* name)
{
	if (!ZObj::IsRegisteredClassName(name)) {
		RaiseImageCheck(MsgComponentNotAvailable(), ZObj::CUnicodeString());
	}
	ZObj::CPtr<TService> service = ZObj::CastTo<TService>(ZObj::DoCreateObject(name));
	ZOBJ_ASSERT(service != nullptr);
	return service;
}

template ZObj::CPtr<ILzwServices> CreateCodecService<ILzwServices>(const char*);
template ZObj::CPtr<ICcittServices> CreateCodecService<ICcittServices>(const char*);
template ZObj::CPtr<IPackbitsServices> CreateCodecService<IPackbitsServices>(const char*);
template ZObj::CPtr<IZipServices> CreateCodecService<IZipServices>(const char*);
template ZObj::CPtr<IVelmoraLosslessServices> CreateCodecService<IVelmoraLosslessServices>(const char*);
template ZObj::CPtr<IJpegServices> CreateCodecService<IJpegServices>(const char*);

CProcessingCallback::CProcessingCallback(const ZObj::CMessage& _error, const ZObj::CUnicodeString& _text)
	: error(_error), text(_text)
{}

void CProcessingCallback::ReportError(const ZObj::CUnicodeString& message)
{
	RaiseImageCheck(error, text, message);
}

void CCcittParameters::SetWidth(int value)
{
	ZOBJ_ASSERT(value >= 1);
	width = value;
}

CLzwDecoderCreator::CLzwDecoderCreator(ZObj::IObject* _first, ZObj::IObject* _second) : first(_first), second(_second)
{
	ZOBJ_ASSERT(first != nullptr && second != nullptr);
}

ZObj::CPtr<ISimpleCodec> CLzwDecoderCreator::Create()
{
	return CreateCodecService<ILzwServices>(LzwServicesName)->CreateDecoder(first, second);
}

CLzwEncoderCreator::CLzwEncoderCreator(ZObj::IObject* _first) : first(_first)
{
	ZOBJ_ASSERT(first != nullptr);
}

ZObj::CPtr<ISimpleCodec> CLzwEncoderCreator::Create()
{
	return CreateCodecService<ILzwServices>(LzwServicesName)->CreateEncoder(first);
}

CCcittDecoderCreator::CCcittDecoderCreator(ZObj::IObject* _first, ZObj::IObject* _second)
	: first(_first), second(_second)
{
	ZOBJ_ASSERT(first != nullptr && second != nullptr);
}

ZObj::CPtr<ISimpleCodec> CCcittDecoderCreator::Create()
{
	return CreateCodecService<ICcittServices>(CcittServicesName)->CreateDecoder(first, second);
}

CCcittEncoderCreator::CCcittEncoderCreator(ZObj::IObject* _first, ZObj::IObject* _second)
	: first(_first), second(_second)
{
	ZOBJ_ASSERT(first != nullptr && second != nullptr);
}

ZObj::CPtr<ISimpleCodec> CCcittEncoderCreator::Create()
{
	return CreateCodecService<ICcittServices>(CcittServicesName)->CreateEncoder(first, second);
}

ZObj::CPtr<ISimpleCodec> CPackbitsDecoderCreator::Create()
{
	return CreateCodecService<IPackbitsServices>(PackbitsServicesName)->CreateDecoder();
}

ZObj::CPtr<ISimpleCodec> CPackbitsEncoderCreator::Create()
{
	return CreateCodecService<IPackbitsServices>(PackbitsServicesName)->CreateEncoder();
}

CZipDecoderCreator::CZipDecoderCreator(ZObj::IObject* _first) : first(_first)
{
	ZOBJ_ASSERT(first != nullptr);
}

ZObj::CPtr<ISimpleCodec> CZipDecoderCreator::Create()
{
	return CreateCodecService<IZipServices>(ZipServicesName)->CreateDecoder(first);
}

CZipEncoderCreator::CZipEncoderCreator(ZObj::IObject* _first) : first(_first) {}

ZObj::CPtr<ISimpleCodec> CZipEncoderCreator::Create()
{
	return CreateCodecService<IZipServices>(ZipServicesName)->CreateEncoder(first);
}

CVelmoraLosslessDecoderCreator::CVelmoraLosslessDecoderCreator(ZObj::IObject* _first, ZObj::IObject* _second)
	: first(_first), second(_second)
{
	ZOBJ_ASSERT(first != nullptr && second != nullptr);
}

ZObj::CPtr<ISimpleCodec> CVelmoraLosslessDecoderCreator::Create()
{
	return CreateCodecService<IVelmoraLosslessServices>(VelmoraLosslessServicesName)->CreateDecoder(first, second);
}

CVelmoraLosslessEncoderCreator::CVelmoraLosslessEncoderCreator(ZObj::IObject* _first) : first(_first)
{
	ZOBJ_ASSERT(first != nullptr);
}

ZObj::CPtr<ISimpleCodec> CVelmoraLosslessEncoderCreator::Create()
{
	return CreateCodecService<IVelmoraLosslessServices>(VelmoraLosslessServicesName)->CreateEncoder(first);
}

CJpegDecoderCreator::CJpegDecoderCreator(ZObj::IObject* _first, ZObj::IObject* _second) : first(_first), second(_second)
{
	ZOBJ_ASSERT(first != nullptr && second != nullptr);
}

ZObj::CPtr<IJpegDecoder> CJpegDecoderCreator::Create()
{
	return CreateCodecService<IJpegServices>(JpegServicesName)->CreateDecoder(first, second);
}

CJpegEncoderCreator::CJpegEncoderCreator(ZObj::IObject* _first) : first(_first)
{
	ZOBJ_ASSERT(first != nullptr);
}

ZObj::CPtr<IJpegEncoder> CJpegEncoderCreator::Create()
{
	return CreateCodecService<IJpegServices>(JpegServicesName)->CreateEncoder(first);
}

} // namespace Image
