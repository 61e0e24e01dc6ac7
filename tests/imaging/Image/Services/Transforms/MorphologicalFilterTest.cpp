#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

CPtr<IImage> filter(const IImage* image, int operation, int direction, int size,
					ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<IMorphologicalFilteringParams> params =
		ZObj::CreateObject<IMorphologicalFilteringParams>("Image.MorphologicalFilteringParams");
	params->SetOperation(operation);
	params->SetDirection(direction);
	params->SetSize(size);
	return TransformImageByName("Image.MorphologicalFilter", image, params, converters);
}

} // namespace

// Every operation and window shape on black pixels, exactly as OpenCV's binary morphology with white
// beyond the border.
TEST(MorphologicalFilterTest, MatchesOpenCV)
{
	const CPixels pixels = RandomBitonal(57, 43, 9);
	const CPtr<IImage> source = MakeBitonal(pixels);
	std::vector<CReferenceJob> jobs;
	std::vector<std::string> arguments;
	struct CCase {
		int Operation;
		int Direction;
		int Size;
	};
	std::vector<CCase> cases;
	for (int operation = 0; operation < 4; operation++) {
		for (int direction = 1; direction <= 4; direction++) {
			cases.push_back({operation, direction, direction == 3 ? 4 : 2});
		}
	}
	arguments.reserve(cases.size());
	for (const CCase& c : cases) {
		arguments.push_back(std::to_string(c.Operation) + " " + std::to_string(c.Direction) + " " +
							std::to_string(c.Size / 2));
		jobs.push_back({"binary", &pixels, arguments.back()});
	}
	const std::vector<CPixels> references = References(jobs);
	for (std::size_t i = 0; i < cases.size(); i++) {
		const CPixels ours = PixelsOf(filter(source, cases[i].Operation, cases[i].Direction, cases[i].Size));
		EXPECT_TRUE(references[i].Bytes == ours.Bytes)
			<< "operation " << cases[i].Operation << " direction " << cases[i].Direction;
	}
}

TEST(MorphologicalFilterTest, EdgeCases)
{
	CPtr<IMorphologicalFilteringParams> params =
		ZObj::CreateObject<IMorphologicalFilteringParams>("Image.MorphologicalFilteringParams");
	EXPECT_INTERNAL_ERROR(params->SetOperation(4));
	EXPECT_INTERNAL_ERROR(params->SetSize(3));
	EXPECT_INTERNAL_ERROR(params->SetSize(0));
	// The defaults (no operation) return the image itself, and the chain still learns of the identity.
	const CPtr<IImage> source = MakeBitonal(RandomBitonal(9, 4, 2));
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	EXPECT_EQ(source.Ptr(), TransformImageByName("Image.MorphologicalFilter", source, params, chain).Ptr());
	EXPECT_EQ(1, chain->GetConverterCount());
	// An erosion wider than the image leaves it white.
	const CPixels blank = PixelsOf(filter(source, 1, 1, 10));
	EXPECT_EQ(std::vector<unsigned char>(36, 0), blank.Bytes);
	const CPtr<IImage> gray = MakeImage(RandomPixels(4, 4, 1, 1));
	EXPECT_EQ(gray.Ptr(), filter(gray, 3, 3, 2).Ptr());
	EXPECT_EQ(CBytes().Small(0).Small(4).Small(3).Int(0).Data, Store([&](ZObj::CArchive& a) { params->Serialize(a); }));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(0).Small(1).Small(5).Int(2).Data,
											   [&](ZObj::CArchive& a) { params->Serialize(a); }));
}
