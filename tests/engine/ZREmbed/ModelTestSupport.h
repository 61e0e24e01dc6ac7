#pragma once
// Helpers of the image and layout model tests: catching the foundation's exceptions by kind.

#include <ZObj/Exceptions.h>

#include <string>

namespace ModelTest {

struct TCaught {
	bool Thrown = false;
	ZObj::TExceptionKind Kind = ZObj::EK_Internal;
	std::wstring Text;
	std::string MessageName;
};

template <class TWork> TCaught Catch(TWork&& work)
{
	TCaught caught;
	try {
		work();
	} catch (ZObj::CException* exception) {
		caught.Thrown = true;
		caught.Kind = exception->Kind();
		caught.Text = exception->Text().Ptr();
		if (exception->Kind() == ZObj::EK_Check) {
			caught.MessageName = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		}
		exception->Delete();
	}
	return caught;
}

template <class TWork> bool RaisesInternalError(TWork&& work)
{
	const TCaught caught = Catch(work);
	return caught.Thrown && caught.Kind == ZObj::EK_Internal;
}

} // namespace ModelTest

// A check error with the identifier and exact text.
#define EXPECT_CHECK_ERROR(statement, identifier, text)                                                                \
	do {                                                                                                               \
		const ModelTest::TCaught caught_ = ModelTest::Catch([&] { statement; });                                       \
		EXPECT_TRUE(caught_.Thrown);                                                                                   \
		EXPECT_EQ(caught_.Kind, ZObj::EK_Check);                                                                       \
		EXPECT_EQ(caught_.MessageName, std::string(identifier));                                                       \
		EXPECT_EQ(caught_.Text, std::wstring(text));                                                                   \
	} while (0)

#define EXPECT_INTERNAL_ERROR(statement) EXPECT_TRUE(ModelTest::RaisesInternalError([&] { statement; }))
