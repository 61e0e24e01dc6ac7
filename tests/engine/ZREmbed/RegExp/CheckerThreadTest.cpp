// One checker shared by several threads: whichever thread fills the transition table and whichever runs
// without it, every answer is the one a single thread gets.

#include "RegExpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace RegExpTest;
using ZObj::CPtr;
using ZObj::CUnicodeString;

TEST(RegExpCheckerThreads, SharedCheckerAnswersAlike)
{
	CRegExpCompiler compiler;
	const CPtr<IRegExpChecker> shared =
		compiler.CreateChecker(CUnicodeString(L"([a-c]+x|b(ab)*c?)*[xc]{1,3}"), RST_Kitora);
	const CPtr<IRegExpChecker> alone =
		compiler.CreateChecker(CUnicodeString(L"([a-c]+x|b(ab)*c?)*[xc]{1,3}"), RST_Kitora);
	std::mt19937 random(23);
	std::vector<std::vector<int>> texts(200);
	std::vector<std::vector<int>> expected;
	for (std::vector<int>& text : texts) {
		text.resize(random() % 24);
		for (int& code : text) {
			code = "abcx"[random() % 4];
		}
		expected.push_back(Answers(alone, text));
	}
	std::atomic<int> mismatches(0);
	auto work = [&](int offset) {
		for (int round = 0; round < 3; round++) {
			for (std::size_t i = 0; i < texts.size(); i++) {
				const std::size_t k = (i + offset) % texts.size();
				if (Answers(shared, texts[k]) != expected[k]) {
					mismatches++;
				}
			}
		}
	};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back(work, t * 50);
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
}
