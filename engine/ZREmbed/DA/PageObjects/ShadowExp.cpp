#include "ShadowExp.h"

#include <ZREmbed/DA/Texture/TextureRecords.h>

namespace DAEmbed_PAVO4 {

namespace {

void detachAll(CTextureCellArray& from, ShadowExpDetail::COwnedCells<CTextureCell>& to)
{
	// Room first, so that no cell is lost between the two arrays; taken from the end, then put in order.
	to.Cells.SetBufferSize(from.Size());
	while (!from.IsEmpty()) {
		to.Cells.Add(from.Detach(from.Size() - 1));
	}
	std::reverse(to.Cells.begin(), to.Cells.end());
}

void attachAll(ShadowExpDetail::COwnedCells<CTextureCell>& from, CTextureCellArray& to)
{
	for (int i = 0; i < from.Cells.Size(); i++) {
		to.Add(from.Cells[i]);
		from.Cells[i] = nullptr;
	}
	from.Cells.DeleteAll();
}

} // namespace

void ExpandTextureCells(const CShadowExpander& expander, CTextureCellArray& grown, CTextureCellArray& weaker)
{
	// The cells stay owned by a holder while they are worked on, so an exception frees them.
	ShadowExpDetail::COwnedCells<CTextureCell> grownCells;
	ShadowExpDetail::COwnedCells<CTextureCell> weakerCells;
	detachAll(grown, grownCells);
	detachAll(weaker, weakerCells);
	expander.Expand(grownCells.Cells, weakerCells.Cells);
	attachAll(grownCells, grown);
	attachAll(weakerCells, weaker);
}

} // namespace DAEmbed_PAVO4
