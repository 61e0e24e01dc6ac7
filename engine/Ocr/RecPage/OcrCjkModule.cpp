#include "OcrCjkModule.h"

COcrCjkModule::~COcrCjkModule()
{
	ResetAfterFailure();
}

void COcrCjkModule::ResetAfterFailure()
{
	sessionData.DeleteAll();
	SetExtraBuffer(nullptr);
}
