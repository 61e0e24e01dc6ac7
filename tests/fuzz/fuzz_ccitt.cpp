// Fuzz target of the CCITT Group 4 codec: forged streams decode to rows or the codec's error, and rows
// taken from the input encode to a stream that decodes back to the same rows.

#include "FuzzCodec.h"

#include "Image/Libraries/ImageIO/ImageIOMessages.h"

namespace {

using LectraFuzz::Require;
using LectraFuzz::RunRefusingCleanly;

const int MaxWidth = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	LectraFuzz::CInputCursor cursor(data, size);
	const int width = cursor.TakeIn(1, MaxWidth);
	const std::uint32_t flags = cursor.Take(1);
	const bool blackOne = (flags & 1) != 0;
	const std::size_t piece = 1 + (flags >> 1);
	const std::uint8_t* rest = cursor.Rest();
	const std::size_t restSize = cursor.RestSize();

	ZObj::CPtr<Image::CCcittParameters> parameters(new Image::CCcittParameters());
	parameters->SetWidth(width);
	parameters->SetBlackOne(blackOne);
	ZObj::CPtr<Image::ICcittServices> services =
		Image::CreateCodecService<Image::ICcittServices>("Image.CcittServices");
	ZObj::CPtr<ZObj::IObject> callback(new Image::CProcessingCallback(Image::MsgCcittCodecError(), L"fuzz"));

	// The input as a coded stream.
	std::vector<std::uint8_t> rows;
	RunRefusingCleanly([&] {
		ZObj::CPtr<Image::ISimpleCodec> decoder = services->CreateDecoder(callback, parameters);
		LectraFuzz::RunCodec(*decoder, rest, restSize, piece, rows);
	});

	// The input as rows: whole rows only, the bits past the width white as the decoder gives them.
	const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
	std::vector<std::uint8_t> image(rest, rest + restSize / rowBytes * rowBytes);
	const int padding = static_cast<int>(rowBytes * 8) - width;
	if (padding > 0) {
		const std::uint8_t mask = static_cast<std::uint8_t>((1 << padding) - 1);
		for (std::size_t end = rowBytes; end <= image.size(); end += rowBytes) {
			image[end - 1] = blackOne ? static_cast<std::uint8_t>(image[end - 1] & ~mask)
									  : static_cast<std::uint8_t>(image[end - 1] | mask);
		}
	}
	std::vector<std::uint8_t> coded;
	std::vector<std::uint8_t> back;
	ZObj::CPtr<Image::ISimpleCodec> encoder = services->CreateEncoder(nullptr, parameters);
	Require(LectraFuzz::RunCodec(*encoder, image.data(), image.size(), piece, coded), "rows code to too many bytes");
	ZObj::CPtr<Image::ISimpleCodec> decoder = services->CreateDecoder(nullptr, parameters);
	LectraFuzz::RunCodec(*decoder, coded.data(), coded.size(), piece, back);
	Require(back == image, "coded rows decode to other rows");
	return 0;
}
