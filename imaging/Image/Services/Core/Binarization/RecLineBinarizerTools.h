#pragma once
// What the units of the text-line rebinarizer share: the error helper of its source unit and the walks over
// the objects and runs of an edge-object collection.

#include "RecLineBinarizer.h"

#include <ZObj/Exceptions.h>

namespace Image {
namespace RecLine {

const int HistogramSize = 256;

[[noreturn]] inline void Fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", "Image/Services/Core/src/RecLineBinarizer", line, 0);
}

inline int BlockOf(int x)
{
	return x / CRecLineBinarizer::BlockWidth;
}

template <class TVisit> void ForEachObject(const CEdgeObjectsCollection& objects, TVisit visit)
{
	for (const CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		visit(*object);
	}
}

// Calls visit(y, run) for every run of the collection, row by row.
template <class TVisit> void ForEachRun(const CEdgeObjectsCollection& objects, TVisit visit)
{
	const ZObj::CArray<CEdgeRunRecord>& runs = objects.Runs();
	for (int y = 0; y < objects.RowCount(); y++) {
		for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[y]]; !run->IsTerminator(); run++) {
			visit(y, *run);
		}
	}
}

} // namespace RecLine
} // namespace Image
