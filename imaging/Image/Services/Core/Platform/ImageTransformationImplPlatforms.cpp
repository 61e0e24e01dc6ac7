// The image transformation services ("Image.ImageTransformationServices"): made when the library loads.

#include <Image/ImageTransformationServices.h>
#include <Image/ImageTransformer.h>
#include <Image/TransformParams.h>

#include <Image/Analysis/FastQualityDetector.h>
#include <Image/Services/Core/Binarization/RecLineBinarizer.h>

#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Transforms/src/TransformTools.h>

#include <cmath>

namespace Image {

using ZObj::CPtr;

namespace {

[[noreturn]] void notAvailable(int line)
{
	ZObj::GenerateInternalError(0, L"", L"", "ImageTransformationImplPlatforms", line, 0);
}

// The product of R's diagonal at or below this counts as a singular system.
const double SingularLimit = 2.220446049250313e-16;
const int Unknowns = 8;

// Solves A h = b for the 8 x 8 system: A = Q R by Givens rotations applied to A and b alike, then back
// substitution. False when A is singular.
bool solveByGivens(double a[Unknowns][Unknowns], double b[Unknowns], double h[Unknowns])
{
	for (int column = 0; column < Unknowns; column++) {
		for (int row = column + 1; row < Unknowns; row++) {
			if (a[row][column] == 0.0) {
				continue;
			}
			const double radius = std::hypot(a[column][column], a[row][column]);
			const double c = a[column][column] / radius;
			const double s = a[row][column] / radius;
			for (int k = column; k < Unknowns; k++) {
				const double upper = a[column][k];
				const double lower = a[row][k];
				a[column][k] = c * upper + s * lower;
				a[row][k] = -s * upper + c * lower;
			}
			const double upper = b[column];
			b[column] = c * upper + s * b[row];
			b[row] = -s * upper + c * b[row];
		}
	}
	double product = 1.0;
	for (int i = 0; i < Unknowns; i++) {
		product *= a[i][i];
	}
	if (!(std::fabs(product) > SingularLimit)) {
		return false;
	}
	for (int i = Unknowns - 1; i >= 0; i--) {
		double sum = b[i];
		for (int k = i + 1; k < Unknowns; k++) {
			sum -= a[i][k] * h[k];
		}
		h[i] = sum / a[i][i];
	}
	return true;
}

// The contrast measure reads gray rows: colour images are measured through their gray conversion.
CPtr<IImage> grayForQuality(const IImage* image)
{
	if (image == nullptr || image->GetColorType() == CT_BW) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"fast quality of a missing or bitonal image", 0);
	}
	return ConvertToGray(image);
}

class CImageTransformationServices : public IImageTransformationServices {
public:
	int GetScaledDownTwiceSize(int length) override
	{
		// The transformer takes only real images; an empty length halves to nothing.
		if (length < 1) {
			return 0;
		}
		const CPtr<IImageTransformerResolution> transformer =
			ZObj::CreateObject<IImageTransformerResolution>("Image.ScaleDownTwiceTransformer");
		ZObj::CSize result;
		transformer->GetResultSize(ZObj::CSize(length, length), nullptr, result);
		return result.cx;
	}
	void ReservedSlot01() override { notAvailable(__LINE__); }
	void ReservedSlot02() override { notAvailable(__LINE__); }
	// One rebinarizer per call: it keeps the working state of its line.
	CPtr<IBinarizationResult> BinarizeTextLine(const IImage* image, const IBinarizationParams* params,
											   const ZObj::CUnicodeString& folder) override
	{
		CRecLineBinarizer binarizer(image, params, folder);
		return binarizer.Binarize();
	}
	void ReservedSlot04() override { notAvailable(__LINE__); }
	void ReservedSlot05() override { notAvailable(__LINE__); }
	void ReservedSlot06() override { notAvailable(__LINE__); }
	void ReservedSlot07() override { notAvailable(__LINE__); }
	void ReservedSlot08() override { notAvailable(__LINE__); }
	void ReservedSlot09() override { notAvailable(__LINE__); }
	void ReservedSlot10() override { notAvailable(__LINE__); }
	void ReservedSlot11() override { notAvailable(__LINE__); }
	void ReservedSlot12() override { notAvailable(__LINE__); }
	void ReservedSlot13() override { notAvailable(__LINE__); }
	void ReservedSlot14() override { notAvailable(__LINE__); }
	void ReservedSlot15() override { notAvailable(__LINE__); }
	void ReservedSlot16() override { notAvailable(__LINE__); }
	void ReservedSlot17() override { notAvailable(__LINE__); }
	void ReservedSlot18() override { notAvailable(__LINE__); }
	void ReservedSlot19() override { notAvailable(__LINE__); }
	int MeasureFastQuality(const IImage* image, int perMille, int step, int marginPercent) override
	{
		const CPtr<IImage> gray = grayForQuality(image);
		return CFastQualityDetectorOld::CalculateQualityInCenter(gray, perMille, step, marginPercent);
	}
	int MeasureFastQuality(const IImage* image, int perMille, int step, const ZObj::CRect& rect) override
	{
		const CPtr<IImage> gray = grayForQuality(image);
		return CFastQualityDetectorOld::CalculateQuality(gray, perMille, step, rect);
	}
	void ReservedSlot22() override { notAvailable(__LINE__); }

	void ComputeProjectiveTransformation(const ZObj::CArray<CPointD>& sources, const ZObj::CArray<CPointD>& targets,
										 double matrix[9]) override
	{
		ZOBJ_ASSERT(sources.Size() == 4 && targets.Size() == 4 && matrix != nullptr);
		double a[Unknowns][Unknowns] = {};
		double b[Unknowns] = {};
		for (int k = 0; k < 4; k++) {
			const double x = sources[k].X;
			const double y = sources[k].Y;
			const double u = targets[k].X;
			const double v = targets[k].Y;
			const double upper[Unknowns] = {x, y, 1, 0, 0, 0, -x * u, -y * u};
			const double lower[Unknowns] = {0, 0, 0, x, y, 1, -x * v, -y * v};
			for (int i = 0; i < Unknowns; i++) {
				a[2 * k][i] = upper[i];
				a[2 * k + 1][i] = lower[i];
			}
			b[2 * k] = u;
			b[2 * k + 1] = v;
		}
		double h[Unknowns] = {};
		if (!solveByGivens(a, b, h)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"The four point pairs give no projective transformation.", 0);
		}
		for (int i = 0; i < Unknowns; i++) {
			matrix[i] = h[i];
		}
		matrix[8] = 1.0;
	}
	void ReservedSlot24() override { notAvailable(__LINE__); }
	void ReservedSlot25() override { notAvailable(__LINE__); }
	void ReservedSlot26() override { notAvailable(__LINE__); }
	void ReservedSlot27() override { notAvailable(__LINE__); }
};

CSingletonSlot& servicesSlot()
{
	static CSingletonSlot slot;
	return slot;
}

ZObj::IObject* createServices()
{
	return new CImageTransformationServices();
}

CPtr<ZObj::IObject> getServices()
{
	return servicesSlot().Get(&createServices);
}

// Registers the name and makes the instance at once, so creation by name returns the one made at load.
class CTransformationServicesRegistration {
public:
	CTransformationServicesRegistration()
	{
		ZObj::RegisterCreateObjectFunction(&getServices, &token, ImageTransformationServicesName);
		(void)getServices();
	}
	~CTransformationServicesRegistration()
	{
		ZObj::UnregisterCreateObjectFunction(&token);
		servicesSlot().Release();
	}

private:
	static const char token;
};

const char CTransformationServicesRegistration::token = 0;
const CTransformationServicesRegistration registration;

} // namespace

ZObj::CSize IImageTransformationServices::GetStretchedImageSize(const ZObj::CSize& size, double factor) const
{
	const CPtr<IStretchParams> params = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	params->SetScale(factor);
	const CPtr<IImageTransformer> transformer = ZObj::CreateObject<IImageTransformer>("Image.StretchTransformer");
	ZObj::CSize result;
	transformer->GetResultSize(size, params, result);
	return result;
}

} // namespace Image
