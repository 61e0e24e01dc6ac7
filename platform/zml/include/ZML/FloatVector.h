#pragma once
// Feature vectors: dense vectors of floats (feature i at position i) and sparse ones (absent features are
// 0). Both share their body between copies and copy it before the first write.

#include "ZmlApi.h"

#include <utility>

namespace ZML {

class ZML_API CFloatVector {
public:
	CFloatVector();
	// `size` zeros; a negative size is an internal error.
	explicit CFloatVector(int size);
	CFloatVector(const CFloatVector& other);
	CFloatVector& operator=(const CFloatVector& other);
	~CFloatVector();

	int Size() const;
	float operator[](int index) const;
	// Index outside 0 .. Size() - 1 is an internal error.
	void SetAt(int index, float value);
	const float* GetPtr() const;

private:
	struct CBody;
	CBody* body;
	void release();
};

class ZML_API CSparseFloatVector {
public:
	CSparseFloatVector();
	// Room for `capacity` entries.
	explicit CSparseFloatVector(int capacity);
	CSparseFloatVector(const CSparseFloatVector& other);
	CSparseFloatVector& operator=(const CSparseFloatVector& other);
	~CSparseFloatVector();

	// A negative index is an internal error.
	void SetAt(int index, float value);
	// The value of a feature, 0 when it is absent.
	float GetValue(int index) const;
	int EntryCount() const;
	// Entries in ascending index order.
	std::pair<int, float> GetEntry(int position) const;

private:
	struct CBody;
	CBody* body;
	void release();
	void makeUnique();
};

} // namespace ZML
