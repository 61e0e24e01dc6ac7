// Texture removal of the extraction, in a unit of its own: the texture records and the component labeller
// each name their labelled runs alike.
#include "ObjectExtractor.h"

#include <ZREmbed/DA/Texture/TextureExtractor.h>

namespace DAEmbed_PAVO4 {

void CObjectExtractor::RemoveTextures()
{
	CTextureExtractor textures(PageImages->PageImage, PageImages->Resolution);
	CTextureAreaArray areas;
	textures.FindTextureAreas(areas);
	for (int i = 0; i < areas.Size(); i++) {
		TextureRects.Add(areas[i].Rect);
	}
	CHugeRLEImage cleaned = textures.CleanTextureAreas(areas);
	CHugeRLEImage::Assign(PageImages->PageImage, cleaned);
}

} // namespace DAEmbed_PAVO4
