#pragma once
// Codec objects, the services that make them (created by name through the object factory) and the
// creators that the compressed-data streams ask for a fresh codec whenever they start.
//
// Registered here: "Image.ZipServices" (zlib streams) and "Image.CcittServices" (CCITT Group 4, T.6), with
// the parameter object "Image.CcittParameters". The LZW, PackBits, lossless and JPEG services are outside
// components; their creators raise "ERR_IMAGE_COMPONENT_NOT_AVAILABLE" when nothing is registered.

#include "CodecBuffers.h"

#include <ZObj/File.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

namespace Image {

// Reports codec failures; the one implementation turns a report into a check error.
class IProcessingCallback : public virtual ZObj::IObject {
public:
	virtual void ReportError(const ZObj::CUnicodeString& message) = 0;
	virtual void Notify(int code, int value) = 0;
};

class CProcessingCallback : public IProcessingCallback {
public:
	// The message id must outlive the callback (the library's ids do).
	CProcessingCallback(const ZObj::CMessage& error, const ZObj::CUnicodeString& text);
	// Raises the id with (text, message, empty); never returns.
	void ReportError(const ZObj::CUnicodeString& message) override;
	void Notify(int, int) override {}

private:
	const ZObj::CMessage& error;
	ZObj::CUnicodeString text;
};

// A streaming coder. Process writes behind the output buffer's data length up to its capacity and returns
// one of the statuses below.
class ISimpleCodec : public virtual ZObj::IObject {
public:
	enum TStatus {
		S_MoreOutput = 0, // call again, after emptying the buffer when it is full
		S_NeedInput = 1,
		S_Done = 2
	};
	virtual void PutInput(ICodecBuffer* buffer) = 0;
	virtual void EndOfInput() = 0;
	virtual int Process(ICodecBuffer* output) = 0;
};

class IJpegDecoder : public virtual ZObj::IObject {
public:
	virtual void Start(ZObj::CBaseFile* file, ZObj::int64 offset) = 0;
	virtual void Decode(ICodecBuffer* output) = 0;
};

class IJpegEncoder : public virtual ZObj::IObject {
public:
	virtual void Start(void* output) = 0;
	virtual void Write(const void* buffer, int count) = 0;
	virtual void Finish() = 0;
};

// Services: two operations each, encoder first.
class ILzwServices : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first) = 0;
	virtual ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) = 0;
};

class ICcittServices : public virtual ZObj::IObject {
public:
	// (processing callback, parameters); the callback may be null, failures then raise directly.
	virtual ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first, ZObj::IObject* second) = 0;
	virtual ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) = 0;
};

class IPackbitsServices : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<ISimpleCodec> CreateEncoder() = 0;
	virtual ZObj::CPtr<ISimpleCodec> CreateDecoder() = 0;
};

class IZipServices : public virtual ZObj::IObject {
public:
	// The argument is a processing callback or null.
	virtual ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first) = 0;
	virtual ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first) = 0;
};

class IVelmoraLosslessServices : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first) = 0;
	virtual ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) = 0;
};

class IJpegServices : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IJpegEncoder> CreateEncoder(ZObj::IObject* first) = 0;
	virtual ZObj::CPtr<IJpegDecoder> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) = 0;
};

// Parameters of the CCITT Group 4 coder: the row width in pixels and which bit value is black. Rows are
// packed, first pixel in the most significant bit, ceil(width / 8) bytes each. The library's packed rows
// use 0 for black, the default.
class ICcittParameters : public virtual ZObj::IObject {
public:
	virtual int GetWidth() const = 0;
	virtual void SetWidth(int width) = 0;
	virtual bool IsBlackOne() const = 0;
	virtual void SetBlackOne(bool blackOne) = 0;
};

class CCcittParameters : public ICcittParameters {
public:
	CCcittParameters() : width(0), blackOne(false) {}
	int GetWidth() const override { return width; }
	// At least 1; a coder refuses a width of 0.
	void SetWidth(int value) override;
	bool IsBlackOne() const override { return blackOne; }
	void SetBlackOne(bool value) override { blackOne = value; }

private:
	int width;
	bool blackOne;
};

// Creators.
class ISimpleCodecCreator : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<ISimpleCodec> Create() = 0;
};

class IJpegDecoderCreator : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IJpegDecoder> Create() = 0;
};

class IJpegEncoderCreator : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<IJpegEncoder> Create() = 0;
};

// The service of the name as its interface, or "ERR_IMAGE_COMPONENT_NOT_AVAILABLE" when nothing is
// registered under the name; a registered object of another interface is an internal error.
template <class TService> ZObj::CPtr<TService> CreateCodecService(const char* name);

// The kept arguments are passed on unchanged and in order; `Required` says whether null is refused.
class CLzwDecoderCreator : public ISimpleCodecCreator {
public:
	CLzwDecoderCreator(ZObj::IObject* first, ZObj::IObject* second);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
};

class CLzwEncoderCreator : public ISimpleCodecCreator {
public:
	explicit CLzwEncoderCreator(ZObj::IObject* first);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
};

class CCcittDecoderCreator : public ISimpleCodecCreator {
public:
	CCcittDecoderCreator(ZObj::IObject* first, ZObj::IObject* second);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
};

class CCcittEncoderCreator : public ISimpleCodecCreator {
public:
	CCcittEncoderCreator(ZObj::IObject* first, ZObj::IObject* second);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
};

class CPackbitsDecoderCreator : public ISimpleCodecCreator {
public:
	ZObj::CPtr<ISimpleCodec> Create() override;
};

class CPackbitsEncoderCreator : public ISimpleCodecCreator {
public:
	ZObj::CPtr<ISimpleCodec> Create() override;
};

class CZipDecoderCreator : public ISimpleCodecCreator {
public:
	explicit CZipDecoderCreator(ZObj::IObject* first);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
};

// The one creator whose argument may be null.
class CZipEncoderCreator : public ISimpleCodecCreator {
public:
	explicit CZipEncoderCreator(ZObj::IObject* first);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
};

class CVelmoraLosslessDecoderCreator : public ISimpleCodecCreator {
public:
	CVelmoraLosslessDecoderCreator(ZObj::IObject* first, ZObj::IObject* second);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
};

class CVelmoraLosslessEncoderCreator : public ISimpleCodecCreator {
public:
	explicit CVelmoraLosslessEncoderCreator(ZObj::IObject* first);
	ZObj::CPtr<ISimpleCodec> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
};

class CJpegDecoderCreator : public IJpegDecoderCreator {
public:
	CJpegDecoderCreator(ZObj::IObject* first, ZObj::IObject* second);
	ZObj::CPtr<IJpegDecoder> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
	ZObj::CPtr<ZObj::IObject> second;
};

class CJpegEncoderCreator : public IJpegEncoderCreator {
public:
	explicit CJpegEncoderCreator(ZObj::IObject* first);
	ZObj::CPtr<IJpegEncoder> Create() override;

private:
	ZObj::CPtr<ZObj::IObject> first;
};

// Names of the services.
extern const char* const LzwServicesName;
extern const char* const CcittServicesName;
extern const char* const PackbitsServicesName;
extern const char* const ZipServicesName;
extern const char* const VelmoraLosslessServicesName;
extern const char* const JpegServicesName;
extern const char* const CcittParametersName;

} // namespace Image
