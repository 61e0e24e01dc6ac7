#include "DATestSupport.h"

using namespace DAEmbed_PAVO4;

namespace {

TEST(DAParametersTest, FramesNestAndScaleLengths)
{
	EngineTest::CTestSession session;
	int owner = 0;
	ASSERT_EQ(
		0, RunInCallFrame(session, "DAParametersTest", [&] {
			CreateSessionThreadContext(&owner);
			EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAParameters::Current(); }))
				<< "no frame outside an analysis";
			{
				CDAParameters root(300, true, false, true);
				EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAParameters second(100, false, false, false); }));
				{
					CDAResolutionFrame outer(150);
					{
						CDAResolutionFrame inner(75);
						EXPECT_EQ(75, CDAParameters::Current().Resolution);
						EXPECT_TRUE(CDAParameters::Current().IsCjk);
					}
					EXPECT_EQ(&outer.Frame(), &CDAParameters::Current()) << "popping restores the outer pushed frame";
				}
				EXPECT_EQ(&root, &CDAParameters::Current());
				CDAParameters::SetSingDetResult(root, true);
				EXPECT_FALSE(root.SingDetResult) << "a frame with flag 0x20 keeps false";
				struct TCase {
					int32_t Numerator;
					int32_t Denominator;
					int32_t Expected;
				};
				const TCase cases[] = {{-1, 2, -150}, {-1, 7, -43}, {1, 3, 100},
									   {2, 3, 200},	  {1, 7, 42},	{0x7FFFFFFF, 0x7FFFFFFF, 300}};
				for (const TCase& c : cases) {
					EXPECT_EQ(c.Expected, ScaleByResolution(c.Numerator, c.Denominator))
						<< c.Numerator << "/" << c.Denominator;
				}
			}
			EXPECT_TRUE(ModelTest::RaisesInternalError([] { CDAParameters::Current(); }));
			DestroySessionThreadContext(&owner);
		}));
}

} // namespace
