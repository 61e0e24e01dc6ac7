// The model storage, the runners and the math-engine owners.

#include "../Transforms/TransformsTestTools.h"

#include <Image/Analysis/ClassifierWrapper.h>
#include <Image/Services/Cnn/BlobFillers.h>
#include <Image/Services/Cnn/CnnRunner.h>
#include <Image/TransformParams.h>

#include <ZML/CudaArchive.h>

using namespace Image::Cnn;
using ImageModelTest::Raised;
using TransformsTest::MakeImage;
using TransformsTest::RandomPixels;
using ZObj::CPtr;

namespace {

template <class TLayer> CPtr<TLayer> Add(Dravon::CDnn& dnn, const char* name, const char* input)
{
	CPtr<TLayer> layer(new TLayer());
	layer->SetName(name);
	if (input != nullptr) {
		layer->Connect(0, input);
	}
	dnn.AddLayer(*layer);
	return layer;
}

// data (grey, scale 1/255) -> 3x3 conv of 2 filters -> relu -> "out"; second input "aux" -> "aux out" when
// asked.
CPtr<CStorage> MakeStorage(bool twoInputs = false)
{
	CPtr<CStorage> storage(new CStorage());
	Dravon::CDnn& dnn = storage->GetDnn();
	Add<Dravon::CSourceLayer>(dnn, "data", nullptr);
	CPtr<Dravon::CConvLayer> conv = Add<Dravon::CConvLayer>(dnn, "conv", "data");
	Dravon::CConvParams p;
	p.FilterCount = 2;
	p.FilterHeight = p.FilterWidth = 3;
	p.PaddingHeight = p.PaddingWidth = 1;
	conv->SetParams(p);
	const float filter[18] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
	const float bias[2] = {0.5f, -1};
	conv->SetFilter(filter, 18);
	conv->SetFreeTerms(bias, 2);
	Add<Dravon::CActivationLayer>(dnn, "relu", "conv");
	Add<Dravon::CSinkLayer>(dnn, "out", "relu");
	CGrayImageNormalizedDataFiller filler;
	Dravon::CDnnSettingsReader reader;
	reader.Parse(L"[data/BlobFillerParams]\nScale=0.00392156886\nDelta=0\nInverseGray=false\n");
	filler.Initialize(reader, L"data");
	storage->AddBlobFiller("data", &filler);
	if (twoInputs) {
		Add<Dravon::CSourceLayer>(dnn, "aux", nullptr);
		Add<Dravon::CSinkLayer>(dnn, "aux out", "aux");
		storage->AddBlobFiller("aux", nullptr);
	}
	storage->Rebuild();
	return storage;
}

std::vector<float> Values(const CPtr<Dravon::CDnnBlob>& blob)
{
	std::vector<float> values(static_cast<std::size_t>(blob->GetDataSize()));
	blob->CopyTo(values.data());
	return values;
}

std::vector<ZObj::uint8> StoreModel(const ZObj::IObject* storage)
{
	ZObj::CMemoryFile file;
	{
		ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Store);
		archive.WriteObject(storage);
		archive.Close();
	}
	return std::vector<ZObj::uint8>(file.GetData(), file.GetData() + file.GetSize());
}

CPtr<IStorage> LoadModel(const std::vector<ZObj::uint8>& bytes)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
	CPtr<IStorage> storage;
	archive.ReadObject(storage);
	return storage;
}

} // namespace

TEST(CnnRuntime, ImageRunnerRunsTheStoredModel)
{
	CPtr<CStorage> storage = MakeStorage();
	const TransformsTest::CPixels pixels = RandomPixels(6, 5, 1, 11);
	CImageRunner runner(storage);
	runner.SetInput(MakeImage(pixels));
	runner.RunOnce();
	const std::vector<float> out = Values(runner.GetOutputResult("out"));
	ASSERT_EQ(out.size(), 6u * 5 * 2);
	// Filter 0 is the pixel itself plus 0.5; filter 1 the 3x3 sum minus 1, clipped at 0.
	for (int y = 0; y < 5; y++) {
		for (int x = 0; x < 6; x++) {
			float sum = 0;
			for (int dy = -1; dy <= 1; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					if (y + dy >= 0 && y + dy < 5 && x + dx >= 0 && x + dx < 6) {
						sum += pixels.At(x + dx, y + dy) * 0.00392156886f;
					}
				}
			}
			EXPECT_NEAR(out[(y * 6 + x) * 2], pixels.At(x, y) * 0.00392156886f + 0.5f, 1e-5);
			EXPECT_NEAR(out[(y * 6 + x) * 2 + 1], std::max(0.f, sum - 1), 1e-5);
		}
	}

	// The stored model reads back through the model archive and gives the same result; every filler class
	// and the network come back.
	storage->GetConfig().SetFlag(false);
	CPtr<Image::IColorityConversionParams> metaparams =
		ZObj::CreateObject<Image::IColorityConversionParams>("Image.ColorityConversionParams");
	metaparams->SetThreshold(77);
	storage->SetMetaparams(metaparams);
	CPtr<IStorage> loaded = LoadModel(StoreModel(storage));
	EXPECT_FALSE(loaded->GetConfig().GetFlag());
	const Image::IColorityConversionParams* loadedMetaparams =
		dynamic_cast<Image::IColorityConversionParams*>(loaded->GetMetaparams());
	ASSERT_NE(loadedMetaparams, nullptr);
	EXPECT_EQ(loadedMetaparams->GetThreshold(), 77);
	CImageRunner again(loaded);
	again.SetInput(MakeImage(pixels), "data");
	again.RunOnce();
	EXPECT_EQ(Values(again.GetOutputResult()), out);

	// Two outputs are independent copies; a new input ends the output's validity; a second run needs inputs.
	CPtr<Dravon::CDnnBlob> first = again.GetOutputResult();
	first->Clear();
	EXPECT_EQ(Values(again.GetOutputResult()), out);
	EXPECT_EQ(Raised([&] { again.RunOnce(); }), "internal");
	again.SetInput(MakeImage(RandomPixels(9, 7, 1, 12)));
	EXPECT_EQ(Raised([&] { again.GetOutputResult(); }), "internal");
	again.RunOnce();
	EXPECT_EQ(again.GetOutputResult()->GetDesc().Width(), 9);
}

TEST(CnnRuntime, RunnerInputChecks)
{
	CPtr<CStorage> storage = MakeStorage(true);
	CImageRunner runner(storage);
	ZObj::CArray<float> one;
	one.Add(0.f, 4 * 3);
	const CVector<int, 4> dims = {1, 4, 3, 1};
	ZObj::CArray<ZObj::CArray<float>> two;
	two.Append().AddArray(one);
	two.Append().AddArray(one);
	const CVector<int, 4> dims2 = {2, 4, 3, 1};

	// A blob input leaves the batch size open; then two inputs with different object counts conflict.
	runner.SetInput(
		Dravon::CDnnBlob::Create2DImageBlob(Dravon::GetDefaultCpuMathEngine(), Dravon::CT_Float, 1, 3, 2, 2, 1), "aux");
	runner.SetInput(two, dims2, "data");
	EXPECT_FALSE(runner.isInputsSetted() == false);
	EXPECT_EQ(Raised([&] { runner.SetInput(one, dims, "data"); }), "internal");
	runner.RunOnce();
	runner.SetInput(one, dims, "data");

	ZObj::CArray<float> wrong;
	wrong.Add(0.f, 5);
	const struct {
		const char* Name;
		std::function<void()> Call;
	} failures[] = {
		{"single-input form on two inputs", [&] { runner.SetInput(one, dims); }},
		{"wrong value count", [&] { runner.SetInput(wrong, dims, "data"); }},
		{"object count unlike dims", [&] { runner.SetInput(two, dims, "data"); }},
		{"empty name", [&] { runner.SetInput(one, dims, ""); }},
		{"name of no input", [&] { runner.SetInput(one, dims, "conv"); }},
		{"null blob", [&] { runner.SetInput(static_cast<Dravon::CDnnBlob*>(nullptr), "aux"); }},
		{"image into an input without a filler", [&] { runner.SetInput(MakeImage(RandomPixels(3, 4, 1, 1)), "aux"); }},
		{"no images", [&] { runner.SetInput(ZObj::CObjectArray<const Image::IImage>(), "data"); }},
		{"run before every input is set", [&] { runner.RunOnce(); }},
		{"output before a run", [&] { runner.GetOutputResult("out"); }},
		{"only sink of two", [&] { runner.GetOutputResult(); }},
		{"null storage", [&] { CRunner nothing(nullptr); }},
	};
	for (const auto& f : failures) {
		EXPECT_EQ(Raised(f.Call), "internal") << f.Name;
	}
	EXPECT_EQ(Raised([&] { storage->GetSourceLayer(); }), "internal");
	EXPECT_EQ(Raised([&] { storage->GetBlobFiller("conv"); }), "internal");
	EXPECT_EQ(storage->GetBlobFiller("aux"), nullptr);
	ZObj::CArray<ZObj::CString> names;
	storage->GetInputNames(names);
	EXPECT_EQ(names.Size(), 2);
	EXPECT_EQ(Raised([&] { storage->GetOutputNames(names); }), "internal");

	// Images of sizes that the filler maps to different shapes cannot share a batch.
	ZObj::CObjectArray<const Image::IImage> images;
	const CPtr<Image::IImage> narrow = MakeImage(RandomPixels(3, 4, 1, 1));
	const CPtr<Image::IImage> wide = MakeImage(RandomPixels(4, 4, 1, 1));
	images.Add(narrow.Ptr());
	images.Add(wide.Ptr());
	CImageRunner fresh(storage);
	EXPECT_EQ(Raised([&] { fresh.SetInput(images, "data"); }), "internal");
}

TEST(CnnRuntime, StoredModelsAreChecked)
{
	CPtr<CStorage> storage = MakeStorage();
	const std::vector<ZObj::uint8> valid = StoreModel(storage);
	// A filler list longer than the network's inputs.
	CGrayImageNormalizedDataFiller extra;
	storage->AddBlobFiller("data", &extra);
	const std::vector<ZObj::uint8> twoFillers = StoreModel(storage);
	EXPECT_EQ(Raised([&] { LoadModel(twoFillers); }), "internal");
	storage->RemoveBlobFiller("data");
	EXPECT_EQ(Raised([&] { storage->RemoveBlobFiller("nothing"); }), "internal");
	storage->Rebuild();

	// Forged: a negative filler count, an object of another class in the list, every truncation.
	const std::string fillerName = "Image.Services.Cnn.GrayImageNormalizedSourceBlobFiller";
	const auto at = std::search(valid.begin(), valid.end(), fillerName.begin(), fillerName.end());
	ASSERT_NE(at, valid.end());
	// The list: count (4 bytes), the name "data" (1 + 4), then the class name's length byte.
	const std::size_t count = static_cast<std::size_t>(at - valid.begin()) - 1 - 5 - 4;
	std::vector<ZObj::uint8> negative = valid;
	negative[count + 3] = 0x80;
	std::vector<ZObj::uint8> otherClass = valid;
	const std::string other = "Image.Services.Cnn.DefaultMathEngineOwner";
	otherClass.erase(otherClass.begin() + (at - valid.begin()) - 1,
					 otherClass.begin() + (at - valid.begin()) + fillerName.size());
	otherClass.insert(otherClass.begin() + (at - valid.begin()) - 1, static_cast<ZObj::uint8>(other.size()));
	otherClass.insert(otherClass.begin() + (at - valid.begin()), other.begin(), other.end());
	// Version 0 stored the filler names as wide strings (the same bytes for these names): they are found by
	// their narrow form.
	const std::string storageName = "Image.Services.Cnn.CnnStorage";
	std::vector<ZObj::uint8> version0 = valid;
	ASSERT_EQ(version0[1 + storageName.size()], 1);
	version0[1 + storageName.size()] = 0;
	CPtr<IStorage> old = LoadModel(version0);
	EXPECT_NE(dynamic_cast<CGrayImageNormalizedDataFiller*>(old->GetBlobFiller("data")), nullptr);
	EXPECT_EQ(Raised([&] { LoadModel(negative); }), "ERR_BAD_ARCHIVE");
	EXPECT_EQ(Raised([&] { LoadModel(otherClass); }), "ERR_BAD_ARCHIVE");
	for (std::size_t size = 4200; size < valid.size(); size += 3) {
		ASSERT_EQ(Raised([&] { LoadModel(std::vector<ZObj::uint8>(valid.begin(), valid.begin() + size)); }),
				  "ERR_BAD_ARCHIVE")
			<< size;
	}
}

TEST(CnnRuntime, MathEngineOwners)
{
	IMathEngineOwner* cpu = GetMathEngineOwner();
	ASSERT_NE(cpu, nullptr);
	EXPECT_EQ(&cpu->GetMathEngine(), &Dravon::GetDefaultCpuMathEngine());
	EXPECT_EQ(Raised([] { SetMathEngineOwner(nullptr); }), "internal");
	EXPECT_EQ(GetMathEngineOwner(), cpu);

	CPtr<IMathEngineOwner> a = ZObj::CreateObject<IMathEngineOwner>("Image.Services.Cnn.DefaultMathEngineOwner");
	CPtr<IMathEngineOwner> gpu = ZObj::CreateObject<IMathEngineOwner>("Image.Services.Cnn.DefaultGpuMathEngineOwner");
	{
		CMathEngineOwnerSwitcher outer(a);
		{
			CMathEngineOwnerSwitcher inner(gpu);
			EXPECT_EQ(GetMathEngineOwner(), gpu.Ptr());
			// No GPU engine here: the storage built over this owner fails, and asks again next time.
			EXPECT_EQ(Raised([] { CPtr<CStorage> storage(new CStorage()); }), "internal");
		}
		EXPECT_EQ(GetMathEngineOwner(), a.Ptr());
	}
	EXPECT_EQ(GetMathEngineOwner(), cpu);

	// The parameter set before the first request reaches the library; later values do not.
	static unsigned int asked = 0;
	CDefaultGpuMathEngineOwner::TEngineRequest saved = CDefaultGpuMathEngineOwner::EngineRequest();
	CDefaultGpuMathEngineOwner::EngineRequest() = [](unsigned int parameter) {
		asked = parameter;
		return Dravon::CreateCpuMathEngine();
	};
	CPtr<IMathEngineOwner> owner(new CDefaultGpuMathEngineOwner());
	owner->SetEngineParameter(7);
	Dravon::IMathEngine& engine = owner->GetMathEngine();
	owner->SetEngineParameter(9);
	EXPECT_EQ(&owner->GetMathEngine(), &engine);
	EXPECT_EQ(asked, 7u);
	// A storage built under the owner keeps it alive after the owner is replaced.
	CPtr<CStorage> storage;
	{
		CMathEngineOwnerSwitcher switcher(owner);
		storage = new CStorage();
	}
	const int references = owner->RefCount();
	owner = nullptr;
	EXPECT_EQ(&storage->GetDnn().GetMathEngine(), &engine);
	EXPECT_GE(references, 2);
	CDefaultGpuMathEngineOwner::EngineRequest() = saved;
}

TEST(CnnRuntime, ClassifierWrapperBeforeAndAfterLoading)
{
	CPtr<Image::CClassifierWrapper> empty(new Image::CClassifierWrapper());
	EXPECT_EQ(empty->GetVersion(), 1);
	EXPECT_FALSE(empty->IsLoaded());
	EXPECT_EQ(Raised([&] { empty->GetClassCount(); }), "internal");
	EXPECT_EQ(Raised([&] { empty->GetDescription(); }), "internal");

	const float weights[] = {1.f, -1.f};
	CPtr<ZML::CLogisticRegressionModel> model(new ZML::CLogisticRegressionModel());
	model->Function().Set(weights, 2, 0);
	ZObj::CArray<int> indices;
	indices.Add(4);
	indices.Add(9);
	CPtr<Image::CClassifierWrapper> full(new Image::CClassifierWrapper(model, indices, 2, L"components"));
	ImageModelTest::Load(ImageModelTest::Store([&](ZObj::CArchive& a) { full->Serialize(a); }),
						 [&](ZObj::CArchive& a) { empty->Serialize(a); });
	EXPECT_TRUE(empty->IsLoaded());
	EXPECT_EQ(empty->GetVersion(), 1);
	EXPECT_EQ(empty->GetClassCount(), 2);
	EXPECT_EQ(empty->GetFeatureCount(), 2);
	EXPECT_TRUE(empty->GetDescription() == L"components");
	ZObj::CArray<double> values;
	values.Add(2.0);
	values.Add(0.5);
	EXPECT_EQ(empty->Classify(values), 1);
	values.Add(1.0);
	EXPECT_EQ(Raised([&] { empty->Classify(values); }), "internal");
}
