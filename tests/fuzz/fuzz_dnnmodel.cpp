// Fuzz target of stored networks: the first byte picks the form, the rest is the file. 0: a network of the
// network library (its random state, then the layers); 1: a model file of the imaging library's CNN storage
// (the object record of "Image.Services.Cnn.CnnStorage" in the model archive). A network that loads must
// store, and its stored bytes must load again.

#include "FuzzSupport.h"

#include <Image/Services/Cnn/CnnStorage.h>

#include <ZML/CudaArchive.h>
#include <ZObj/File.h>

#include <cstring>
#include <vector>

namespace {

using LectraFuzz::Require;
using LectraFuzz::RunRefusingCleanly;

std::vector<std::uint8_t> StoreNetwork(Dravon::CRandom& random, Dravon::CDnn& dnn)
{
	ZObj::CMemoryFile file;
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
	random.Serialize(archive);
	dnn.Serialize(archive);
	archive.Close();
	return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

bool LoadNetwork(const std::uint8_t* data, std::size_t size, Dravon::CRandom& random, Dravon::CDnn& dnn)
{
	return RunRefusingCleanly([&] {
		ZObj::CMemoryFile file(data, static_cast<int>(size));
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
		random.Serialize(archive);
		dnn.Serialize(archive);
	});
}

// A storage whose inputs do not match its fillers, or without inputs or outputs, is refused with the
// storage's own internal error, as the model loader expects; every other failure must be a check error.
void LoadStorage(const std::uint8_t* data, std::size_t size)
{
	try {
		ZObj::CMemoryFile file(data, static_cast<int>(size));
		ZML::CCudaArchive archive(&file, ZObj::CArchive::D_Load, 4096);
		ZObj::CPtr<Image::Cnn::IStorage> storage;
		archive.ReadObject(storage);
	} catch (ZObj::CException* exception) {
		const bool storageRefusal = exception->Kind() == ZObj::EK_Internal &&
									std::strcmp(static_cast<ZObj::CInternalError*>(exception)->SourceFile(),
												"Image/Services/Cnn/Src/CnnStorage") == 0;
		Require(exception->Kind() == ZObj::EK_Check || storageRefusal, "unexpected failure of a storage load");
		exception->Delete();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size < 1 || size > (1 << 20)) {
		return 0;
	}
	if (data[0] % 2 == 1) {
		LoadStorage(data + 1, size - 1);
		return 0;
	}
	Dravon::CRandom random;
	Dravon::CDnn dnn(random, Dravon::GetDefaultCpuMathEngine());
	if (!LoadNetwork(data + 1, size - 1, random, dnn)) {
		return 0;
	}
	const std::vector<std::uint8_t> stored = StoreNetwork(random, dnn);
	Dravon::CRandom again;
	Dravon::CDnn copy(again, Dravon::GetDefaultCpuMathEngine());
	Require(LoadNetwork(stored.data(), stored.size(), again, copy), "a stored network does not load");
	Require(StoreNetwork(again, copy) == stored, "a reloaded network stores other bytes");
	return 0;
}
