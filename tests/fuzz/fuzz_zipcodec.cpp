// Fuzz target of the zlib-stream codec of image archives ("Image.ZipServices"): forged streams inflate
// to bytes or the codec's error, and the input deflates to a stream that inflates back to it.

#include "FuzzCodec.h"

#include "Image/Libraries/ImageIO/ImageIOMessages.h"

using LectraFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	const std::size_t piece = 1 + cursor.Take(1) * 16;
	const std::uint8_t* rest = cursor.Rest();
	const std::size_t restSize = cursor.RestSize();
	ZObj::CPtr<Image::IZipServices> services = Image::CreateCodecService<Image::IZipServices>("Image.ZipServices");
	ZObj::CPtr<ZObj::IObject> callback(new Image::CProcessingCallback(Image::MsgZipCodecError(), L"fuzz"));

	std::vector<std::uint8_t> inflated;
	LectraFuzz::RunRefusingCleanly([&] {
		ZObj::CPtr<Image::ISimpleCodec> decoder = services->CreateDecoder(callback);
		LectraFuzz::RunCodec(*decoder, rest, restSize, piece, inflated);
	});

	std::vector<std::uint8_t> deflated;
	std::vector<std::uint8_t> back;
	ZObj::CPtr<Image::ISimpleCodec> encoder = services->CreateEncoder(nullptr);
	Require(LectraFuzz::RunCodec(*encoder, rest, restSize, piece, deflated), "the input deflates to too many bytes");
	ZObj::CPtr<Image::ISimpleCodec> decoder = services->CreateDecoder(nullptr);
	LectraFuzz::RunCodec(*decoder, deflated.data(), deflated.size(), piece, back);
	Require(back == std::vector<std::uint8_t>(rest, rest + restSize), "deflated bytes inflate to other bytes");
	return 0;
}
