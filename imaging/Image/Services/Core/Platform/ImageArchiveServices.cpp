#include "ImageArchiveServices.h"
#include "CcittParams.h"

#include <Image/Libraries/ImageIO/CodecServices.h>
#include <Image/Libraries/ImageIO/CodecStreams.h>
#include <Image/Libraries/ImageIO/DiffPredictor.h>
#include <Image/Libraries/ImageIO/StorageStreams.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <ZObj/File.h>

#include <vector>

namespace Image {

using ZObj::CPtr;

namespace {

const int RecordVersion = 0;
const int PlainPayload = 0;
const int CompressedPayload = 1;
// The largest expansion of deflate, rounded up.
const ZObj::int64 MaxInflation = 1100;

[[noreturn]] void badArchive(const ZObj::CArchive& archive)
{
	ZObj::GenerateCheck(ZObj::MsgBadArchive(), L"%1", archive.GetName().Ptr());
}

// A line of a width-pixel image holds at most (width + 1) / 2 strokes and its terminator.
int maxLineWords(int width)
{
	return (width + 3) / 2;
}

void writeBitonalPlain(ZObj::CArchive& archive, const IImage* image, int width, int height)
{
	const CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const int limit = maxLineWords(width);
	for (int y = 0; y < height; y++) {
		const CRleStroke* line = reader->GetLine(y);
		int count = 0;
		while (count < limit && !IsRleTerminator(line[count])) {
			count++;
		}
		if (count == limit) {
			reader->ReleaseLine(y);
			ZOBJ_INTERNAL_ERROR_TEXT(L"A run-length line has no terminator.", 0);
		}
		count++;
		archive << static_cast<ZObj::int32>(count);
		archive.Write(line, count * static_cast<int>(sizeof(CRleStroke)));
		reader->ReleaseLine(y);
	}
}

void readBitonalPlain(ZObj::CArchive& archive, ZObj::int64 payloadEnd, IImage* image, int width, int height)
{
	const CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	const int limit = maxLineWords(width);
	for (int y = 0; y < height; y++) {
		ZObj::int32 count = 0;
		archive >> count;
		// Every count is measured against the line's limit and the payload's bytes before anything is taken.
		if (count < 1 || count > limit || static_cast<ZObj::int64>(count) * 4 > payloadEnd - archive.GetPosition()) {
			badArchive(archive);
		}
		CRleStroke* line = writer->GetLineBuffer(y, count);
		archive.Read(line, count * static_cast<int>(sizeof(CRleStroke)));
		// One terminator, at the end, closing strokes that lie in order inside the width.
		bool valid = IsRleTerminator(line[count - 1]);
		for (int i = 0; valid && i < count - 1; i++) {
			valid = !IsRleTerminator(line[i]);
		}
		if (!valid || !IsValidRleImage(line, width, 1)) {
			// The row is left empty; the image is dropped with the error.
			line[0] = RleTerminator();
			writer->CommitLine(y, line + 1);
			writer->ReleaseLine(y);
			badArchive(archive);
		}
		writer->CommitLine(y, line + count);
		writer->ReleaseLine(y);
	}
}

// The codec's settings: Group 4, rows of the image's width, set bits black.
CPtr<ZObj::IObject> ccittParams(int width)
{
	const CPtr<ICcittParams> params = ZObj::CreateObject<ICcittParams>("Image.CcittParams");
	params->SetScheme(CcittGroup4Scheme);
	params->SetRowWidth(width);
	params->SetColors(1, 0);
	return CPtr<ZObj::IObject>(params.Ptr());
}

CPtr<ZObj::IObject> ccittCallback(const ZObj::CArchive& archive)
{
	return CPtr<ZObj::IObject>(new CProcessingCallback(MsgCcittCodecError(), archive.GetName()));
}

// Rows go through the codec as packed bits, byte aligned, set bits black.
const int PackedInk = 1;
const int PackedAlignment = 1;

void writeBitonalCompressed(ZObj::CArchive& archive, const IImage* image, int width, int height)
{
	const CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const CPtr<ISimpleCodecCreator> creator(new CCcittEncoderCreator(ccittCallback(archive), ccittParams(width)));
	CPtr<CWriteImageStream> stream(new CArchiveWriteStream(archive));
	stream = new CWriteStreamWithSimpleCodec(stream, creator);
	const int rowBytes = static_cast<int>(PackedRowStride(width, PackedAlignment));
	std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
	stream->Begin();
	for (int y = 0; y < height; y++) {
		RleLinesToPackedBits(reader->GetLine(y), row.data(), width, PackedInk, PackedAlignment, 1);
		reader->ReleaseLine(y);
		stream->Write(row.data(), rowBytes);
	}
	stream->End();
}

void readBitonalCompressed(ZObj::CArchive& archive, ZObj::int64 length, IImage* image, int width, int height)
{
	const CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	const CPtr<ISimpleCodecCreator> creator(new CCcittDecoderCreator(ccittCallback(archive), ccittParams(width)));
	CPtr<CReadImageStream> stream(new CArchiveReadStream(archive, length));
	stream = new CReadStreamWithSimpleCodec(stream, creator);
	const int rowBytes = static_cast<int>(PackedRowStride(width, PackedAlignment));
	std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
	for (int y = 0; y < height; y++) {
		if (stream->Read(row.data(), rowBytes) != rowBytes) {
			badArchive(archive);
		}
		CRleStroke* line = writer->GetLineBuffer(y, maxLineWords(width));
		CRleStroke* end = PackedBitsToRleLines(row.data(), width, line, PackedInk, PackedAlignment, 1);
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
}

void writeGray(ZObj::CArchive& archive, const IImage* image, int width, int height, int flag)
{
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	CPtr<CWriteImageStream> stream(new CArchiveWriteStream(archive));
	if (flag == CompressedPayload) {
		stream = new CWriteStreamWithSimpleCodec(stream, CPtr<ISimpleCodecCreator>(new CZipEncoderCreator(nullptr)));
		stream = new CDiffPredictorWriteStream(stream, width, 1);
	}
	stream->Begin();
	for (int y = 0; y < height; y++) {
		stream->Write(reader->GetLine(y), width);
		reader->ReleaseLine(y);
	}
	stream->End();
}

void readGray(ZObj::CArchive& archive, ZObj::int64 length, IImage* image, int width, int height, int flag)
{
	const CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
	CPtr<CReadImageStream> stream(new CArchiveReadStream(archive, length));
	if (flag == CompressedPayload) {
		const CPtr<ZObj::IObject> callback(new CProcessingCallback(ZObj::MsgBadArchive(), archive.GetName()));
		stream = new CReadStreamWithSimpleCodec(stream, CPtr<ISimpleCodecCreator>(new CZipDecoderCreator(callback)));
		stream = new CDiffPredictor(stream, width, 1);
	}
	for (int y = 0; y < height; y++) {
		CGrayColor* row = writer->GetLine(y);
		const int read = stream->Read(row, width);
		writer->ReleaseLine(y);
		if (read != width) {
			badArchive(archive);
		}
	}
}

} // namespace

void SaveImageRecord(ZObj::CArchive& archive, const IImage* image, int payloadFlag)
{
	ZOBJ_ASSERT(image != nullptr && archive.IsStoring());
	ZOBJ_ASSERT(payloadFlag == PlainPayload || payloadFlag == CompressedPayload);
	archive.SerializeVersion(RecordVersion);
	const CPtr<IImageInfo> info = image->GetImageInfo();
	CPtr<CImageInfo> ownInfo(dynamic_cast<CImageInfo*>(info.Ptr()));
	if (ownInfo == nullptr) {
		ownInfo = new CImageInfo(info, true);
	}
	ownInfo->Serialize(archive);
	const TColorType colorType = image->GetColorType();
	archive << static_cast<ZObj::int32>(colorType) << static_cast<ZObj::int32>(payloadFlag);
	// The length is written as 0 and filled in once the payload is complete.
	const ZObj::int64 lengthAt = archive.GetPosition();
	archive << static_cast<ZObj::int64>(0);
	const ZObj::int64 payloadStart = archive.GetPosition();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	switch (colorType) {
	case CT_BW:
		if (payloadFlag == CompressedPayload) {
			writeBitonalCompressed(archive, image, width, height);
		} else {
			writeBitonalPlain(archive, image, width, height);
		}
		break;
	case CT_Gray:
		writeGray(archive, image, width, height, payloadFlag);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"Only bitonal and gray image records exist.", 0);
	}
	const ZObj::int64 end = archive.GetPosition();
	archive.Flush();
	ZObj::CBaseFile* file = archive.GetFile();
	file->Seek(lengthAt, ZObj::CBaseFile::SP_Begin);
	archive << static_cast<ZObj::int64>(end - payloadStart);
	archive.Flush();
	file->Seek(end, ZObj::CBaseFile::SP_Begin);
}

CPtr<IImage> LoadImageRecord(IImageServices& services, ZObj::CArchive& archive)
{
	ZOBJ_ASSERT(archive.IsLoading());
	archive.SerializeVersion(RecordVersion);
	CPtr<CImageInfo> info(new CImageInfo(0, 0, 0, 0));
	info->Serialize(archive);
	ZObj::int32 colorType = 0;
	ZObj::int32 flag = 0;
	archive >> colorType >> flag;
	if (flag != PlainPayload && flag != CompressedPayload) {
		badArchive(archive);
	}
	ZObj::int64 length = 0;
	archive >> length;
	if (length <= 0 || length > archive.GetBytesLeft()) {
		badArchive(archive);
	}
	const ZObj::int64 payloadStart = archive.GetPosition();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	if (width < 1 || height < 1) {
		badArchive(archive);
	}
	CPtr<IImage> image;
	switch (colorType) {
	case CT_BW:
		// A plain row takes at least its count and its terminator; a Group 4 row at least one bit.
		if (static_cast<ZObj::int64>(height) * (flag == PlainPayload ? 8 : 1) >
			(flag == PlainPayload ? length : length * 8)) {
			badArchive(archive);
		}
		image = services.CreateMemoryRLEImage(info);
		if (flag == CompressedPayload) {
			readBitonalCompressed(archive, length, image, width, height);
		} else {
			readBitonalPlain(archive, payloadStart + length, image, width, height);
		}
		break;
	case CT_Gray:
		// Plain rows take a byte per pixel; zlib packs at most about 1032 bytes into one, so a short payload
		// cannot make the record claim a huge image.
		if (static_cast<ZObj::int64>(width) * height > (flag == PlainPayload ? length : length * MaxInflation)) {
			badArchive(archive);
		}
		image = services.CreateMemoryGrayImage(info, 4);
		readGray(archive, length, image, width, height, flag);
		break;
	default:
		// No writer makes a colour record (saving one is an internal error), so a stored one is forged.
		badArchive(archive);
	}
	if (archive.GetPosition() != payloadStart + length) {
		badArchive(archive);
	}
	return image;
}

} // namespace Image
