// Dense and sparse feature vectors with shared bodies.

#include <ZML/FloatVector.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace ZML {

struct CFloatVector::CBody {
	std::atomic<int> references{1};
	std::vector<float> values;
};

CFloatVector::CFloatVector() : body(new CBody()) {}

CFloatVector::CFloatVector(int size) : body(new CBody())
{
	ZOBJ_ASSERT(size >= 0);
	body->values.assign(size, 0.f);
}

CFloatVector::CFloatVector(const CFloatVector& other) : body(other.body)
{
	body->references++;
}

CFloatVector& CFloatVector::operator=(const CFloatVector& other)
{
	if (body != other.body) {
		other.body->references++;
		release();
		body = other.body;
	}
	return *this;
}

CFloatVector::~CFloatVector()
{
	release();
}

void CFloatVector::release()
{
	if (--body->references == 0) {
		delete body;
	}
}

int CFloatVector::Size() const
{
	return static_cast<int>(body->values.size());
}

float CFloatVector::operator[](int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < Size());
	return body->values[index];
}

void CFloatVector::SetAt(int index, float value)
{
	ZOBJ_ASSERT(index >= 0 && index < Size());
	if (body->references > 1) {
		CBody* copy = new CBody();
		copy->values = body->values;
		release();
		body = copy;
	}
	body->values[index] = value;
}

const float* CFloatVector::GetPtr() const
{
	return body->values.data();
}

// ---------------------------------------------------------------------------------------------------------

struct CSparseFloatVector::CBody {
	std::atomic<int> references{1};
	std::vector<std::pair<int, float>> entries;
};

CSparseFloatVector::CSparseFloatVector() : body(new CBody()) {}

CSparseFloatVector::CSparseFloatVector(int capacity) : body(new CBody())
{
	ZOBJ_ASSERT(capacity >= 0);
	body->entries.reserve(capacity);
}

CSparseFloatVector::CSparseFloatVector(const CSparseFloatVector& other) : body(other.body)
{
	body->references++;
}

CSparseFloatVector& CSparseFloatVector::operator=(const CSparseFloatVector& other)
{
	if (body != other.body) {
		other.body->references++;
		release();
		body = other.body;
	}
	return *this;
}

CSparseFloatVector::~CSparseFloatVector()
{
	release();
}

void CSparseFloatVector::release()
{
	if (--body->references == 0) {
		delete body;
	}
}

void CSparseFloatVector::makeUnique()
{
	if (body->references > 1) {
		CBody* copy = new CBody();
		copy->entries = body->entries;
		release();
		body = copy;
	}
}

void CSparseFloatVector::SetAt(int index, float value)
{
	ZOBJ_ASSERT(index >= 0);
	makeUnique();
	std::vector<std::pair<int, float>>& entries = body->entries;
	const auto at = std::lower_bound(
		entries.begin(), entries.end(), std::make_pair(index, 0.f),
		[](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.first < b.first; });
	if (at != entries.end() && at->first == index) {
		at->second = value;
	} else {
		entries.insert(at, std::make_pair(index, value));
	}
}

float CSparseFloatVector::GetValue(int index) const
{
	const std::vector<std::pair<int, float>>& entries = body->entries;
	const auto at = std::lower_bound(
		entries.begin(), entries.end(), std::make_pair(index, 0.f),
		[](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.first < b.first; });
	return at != entries.end() && at->first == index ? at->second : 0.f;
}

int CSparseFloatVector::EntryCount() const
{
	return static_cast<int>(body->entries.size());
}

std::pair<int, float> CSparseFloatVector::GetEntry(int position) const
{
	ZOBJ_ASSERT(position >= 0 && position < EntryCount());
	return body->entries[position];
}

} // namespace ZML
