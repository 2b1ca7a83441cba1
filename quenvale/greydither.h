// The two pixel steps of the Compute command: grey conversion and the 3 x 3 threshold dither.
#pragma once

#include "mydib.h"

// Converts pDIB's working copy to grey in place: 0.299 R + 0.587 G, then + 0.114 B, truncated,
// into all three bytes. Does nothing unless pDIB is a 24-bit picture holding its blocks.
void ConvertToGrey(CMyDIB* pDIB);

// Dithers the grey working copy of pGrey into pTarget's working copy with the 3 x 3 threshold
// matrix. Does nothing unless both are 24-bit pictures holding their blocks, of one size.
void DitherWithMatrix(const CMyDIB* pGrey, CMyDIB* pTarget, const int aryMatrix[3][3]);
