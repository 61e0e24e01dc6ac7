#include "CountingManager.h"

#include <ZObj/Object.h>

#include <gtest/gtest.h>

using namespace ZObj;
using ZObjTest::RaisedKind;

namespace {

int liveObjects = 0;

class ITestShape : public IObject {
public:
	virtual int Sides() const = 0;
};

class ITestUnrelated : public IObject {
public:
	virtual int Other() const = 0;
};

class CTestSquare : public ITestShape {
public:
	CTestSquare() { liveObjects++; }
	~CTestSquare() override { liveObjects--; }
	int Sides() const override { return 4; }
};

class CTestTriangle : public ITestShape {
public:
	CTestTriangle() { liveObjects++; }
	~CTestTriangle() override { liveObjects--; }
	int Sides() const override { return 3; }
};

CPtr<IObject> createSquare()
{
	return CPtr<IObject>(new CTestSquare());
}
CPtr<IObject> createTriangle()
{
	return CPtr<IObject>(new CTestTriangle());
}
const char squareType = 0;
const char triangleType = 0;

class CFastCounter : public CFastObject {
public:
	CFastCounter() { liveObjects++; }
	~CFastCounter() override { liveObjects--; }
};

} // namespace

TEST(ObjectTest, PointersCountReferencesAndDeleteOnce)
{
	{
		CPtr<ITestShape> first(new CTestSquare());
		EXPECT_EQ(first->RefCount(), 1);
		CPtr<ITestShape> copy(first);
		CPtr<IObject> base(first);
		EXPECT_EQ(first->RefCount(), 3);
		CPtr<ITestShape> moved(std::move(copy));
		EXPECT_TRUE(copy.IsNull());
		EXPECT_EQ(first->RefCount(), 3);
		base = nullptr;
		moved.Release();
		EXPECT_EQ(first->RefCount(), 1);
		first = new CTestTriangle(); // replaces: the square goes
		EXPECT_EQ(liveObjects, 1);
		EXPECT_EQ(first->Sides(), 3);
	}
	EXPECT_EQ(liveObjects, 0);
	{
		CPtr<CFastCounter> fast(new CFastCounter());
		CPtr<CFastCounter> second = fast;
		EXPECT_EQ(fast->RefCount(), 2);
	}
	EXPECT_EQ(liveObjects, 0);
}

TEST(ObjectTest, NullPointerDereferenceAndFailedCastsRaiseInternalErrors)
{
	CPtr<ITestShape> empty;
	EXPECT_EQ(RaisedKind([&] { empty->Sides(); }), EK_Internal);
	EXPECT_EQ(RaisedKind([&] { (*empty).Sides(); }), EK_Internal);

	CPtr<IObject> square(new CTestSquare());
	EXPECT_TRUE(CastTo<ITestUnrelated>(square).IsNull());
	EXPECT_EQ(CastTo<ITestShape>(square)->Sides(), 4);
	EXPECT_TRUE(CastTo<ITestShape>(CPtr<IObject>()).IsNull());
	EXPECT_EQ(RaisedKind([&] { CheckedCast<ITestUnrelated>(square); }), EK_Internal);
	EXPECT_EQ(square->RefCount(), 1);
}

TEST(ObjectTest, FactoryRegistersCreatesAndUnregisters)
{
	RegisterCreateObjectFunction(&createSquare, &squareType, "Test.Shapes.Square");
	RegisterCreateObjectFunction(&createTriangle, &triangleType, "Test.Shapes.Triangle");
	// One type may hold a second name.
	RegisterCreateObjectFunction(&createTriangle, &triangleType, "Test.Shapes.Trigon");

	EXPECT_TRUE(IsRegisteredClassName("Test.Shapes.Square"));
	EXPECT_STREQ(GetRegisteredClassName(&squareType), "Test.Shapes.Square");
	EXPECT_EQ(CreateObject<ITestShape>("Test.Shapes.Square")->Sides(), 4);
	EXPECT_EQ(CreateObject<ITestShape>("Test.Shapes.Trigon")->Sides(), 3);

	// Unknown names, failed casts and a name held by another type.
	EXPECT_TRUE(DoCreateObject("Test.Shapes.Circle").IsNull());
	EXPECT_TRUE(DoCreateObject(nullptr).IsNull());
	EXPECT_FALSE(IsRegisteredClassName("Test.Shapes"));
	EXPECT_EQ(RaisedKind([] { CreateObject<ITestShape>("Test.Shapes.Circle"); }), EK_Internal);
	EXPECT_EQ(RaisedKind([] { CreateObject<ITestUnrelated>("Test.Shapes.Square"); }), EK_Internal);
	EXPECT_EQ(RaisedKind([] { RegisterCreateObjectFunction(&createTriangle, &triangleType, "Test.Shapes.Square"); }),
			  EK_Internal);
	EXPECT_EQ(CreateObject<ITestShape>("Test.Shapes.Square")->Sides(), 4);
	EXPECT_EQ(liveObjects, 0);

	// The same type registering its name again takes the newer function.
	RegisterCreateObjectFunction(&createSquare, &triangleType, "Test.Shapes.Triangle");
	EXPECT_EQ(CreateObject<ITestShape>("Test.Shapes.Triangle")->Sides(), 4);

	UnregisterCreateObjectFunction(&triangleType);
	EXPECT_FALSE(IsRegisteredClassName("Test.Shapes.Triangle"));
	EXPECT_FALSE(IsRegisteredClassName("Test.Shapes.Trigon"));
	EXPECT_EQ(GetRegisteredClassName(&triangleType), nullptr);
	EXPECT_TRUE(IsRegisteredClassName("Test.Shapes.Square"));
	UnregisterCreateObjectFunction(&squareType);
	EXPECT_TRUE(DoCreateObject("Test.Shapes.Square").IsNull());
	UnregisterCreateObjectFunction(&squareType);
}

TEST(ObjectTest, RegistrationObjectLivesWithItsScope)
{
	{
		CClassRegistration<CTestSquare> registration("Test.Scoped.Square");
		EXPECT_STREQ(GetRegisteredClassName(CClassRegistration<CTestSquare>::Type()), "Test.Scoped.Square");
		EXPECT_EQ(CreateObject<ITestShape>("Test.Scoped.Square")->Sides(), 4);
	}
	EXPECT_FALSE(IsRegisteredClassName("Test.Scoped.Square"));
}

TEST(ObjectTest, RegistryDoesNotUseTheCurrentManager)
{
	ZObjTest::CCountingManager current;
	{
		CMemoryManagerSwitcher on(&current);
		RegisterCreateObjectFunction(&createSquare, &squareType, "Test.Heap.Square");
	}
	// A registry living on the switched manager would be left with freed memory here.
	EXPECT_EQ(current.allocs, 0);
	UnregisterCreateObjectFunction(&squareType);
}

TEST(ObjectTest, DefaultSerializeIsAnInternalError)
{
	CPtr<IObject> square(new CTestSquare());
	// The default never touches the archive.
	alignas(16) unsigned char archiveRoom[256] = {};
	CArchive& archive = *reinterpret_cast<CArchive*>(archiveRoom);
	EXPECT_EQ(RaisedKind([&] { square->Serialize(archive); }), EK_Internal);
}
