#include "ImageModelTestTools.h"

#include <Image/Algorithm.h>
#include <Image/TransformParams.h>

namespace {

using ImageModelTest::Raised;
using ZObj::CPtr;

TEST(AlgorithmTest, NewAlgorithmIsEmptyAndKeepsItsParameters)
{
	CPtr<Image::IAlgorithm> algorithm = ZObj::CreateObject<Image::IAlgorithm>(Image::AlgorithmClassName);
	EXPECT_TRUE(algorithm->GetName().IsEmpty());
	EXPECT_EQ(nullptr, algorithm->GetParams().Ptr());
	ZObj::IObject* params = ZObj::CreateObject<Image::IMirrorParams>("Image.MirrorParams").Detach();
	algorithm->SetParams(params);
	params->Release();
	// Setting the held object again keeps it alive.
	algorithm->SetParams(algorithm->GetParams());
	EXPECT_EQ(1, algorithm->GetParams()->RefCount() - 1);
}

TEST(AlgorithmTest, ArchiveRoundTripAndMissingParameters)
{
	CPtr<Image::IMirrorParams> params = ZObj::CreateObject<Image::IMirrorParams>("Image.MirrorParams");
	params->SetMirrorType(Image::MT_Vertical);
	CPtr<Image::IAlgorithm> stored = Image::CreateAlgorithm(L"Image.MirrorTransformer", params);
	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { stored->Serialize(archive); });
	CPtr<Image::IAlgorithm> loaded = ZObj::CreateObject<Image::IAlgorithm>(Image::AlgorithmClassName);
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
	EXPECT_EQ(std::wstring(L"Image.MirrorTransformer"), loaded->GetName().Ptr());
	CPtr<Image::IMirrorParams> loadedParams = ZObj::CheckedCast<Image::IMirrorParams>(loaded->GetParams());
	EXPECT_EQ(Image::MT_Vertical, loadedParams->GetMirrorType());

	CPtr<Image::IAlgorithm> empty = Image::CreateAlgorithm(L"Image.MirrorTransformer", nullptr);
	const std::vector<ZObj::uint8> emptyBytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { empty->Serialize(archive); });
	EXPECT_EQ("ERR_BAD_ARCHIVE_VERSION", Raised([&] {
				  ImageModelTest::Load(emptyBytes, [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
			  }));
	// A failed load leaves the algorithm as it was.
	EXPECT_EQ(std::wstring(L"Image.MirrorTransformer"), loaded->GetName().Ptr());
	EXPECT_NE(nullptr, loaded->GetParams().Ptr());
}

TEST(AlgorithmTest, TransformByTheNamedTransformer)
{
	CPtr<Image::IAlgorithm> unknown = Image::CreateAlgorithm(L"Image.NoSuchTransformer", nullptr);
	EXPECT_EQ("internal", Raised([&] { Image::TransformImage(nullptr, unknown, nullptr); }));
}

} // namespace
