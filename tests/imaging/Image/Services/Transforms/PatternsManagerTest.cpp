#include "TransformsTestTools.h"

#include <Image/Services/Transforms/src/PatternsManager.h>

using namespace Image;
using ZObj::CPtr;

// One instance per process until it is released; the model file is looked for and its absence reported.
TEST(PatternsManagerTest, OneInstanceUntilReleased)
{
	const CPtr<ZObj::IObject> first = ZObj::CreateObject<ZObj::IObject>("Image.ServicesTransformsPatternsManager");
	const CPtr<ZObj::IObject> second = ZObj::CreateObject<ZObj::IObject>("Image.ServicesTransformsPatternsManager");
	EXPECT_EQ(first.Ptr(), second.Ptr());
	CServicesTransformsPatternsManager::ReleaseInstance();
	const CPtr<ZObj::IObject> third = ZObj::CreateObject<ZObj::IObject>("Image.ServicesTransformsPatternsManager");
	EXPECT_NE(first.Ptr(), third.Ptr());
	CServicesTransformsPatternsManager* manager = dynamic_cast<CServicesTransformsPatternsManager*>(third.Ptr());
	ASSERT_NE(manager, nullptr);
	EXPECT_EQ("file", ImageModelTest::Raised([&] { manager->GetPreprocessingModel(); }));
}
