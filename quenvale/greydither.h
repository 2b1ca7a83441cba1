// The two pixel steps of the Compute command, grey conversion and the 3 x 3 threshold dither,
// and the pictures the command runs them on.
#pragma once

#include "mydib.h"

// TRUE for a pair the Compute command works on: two 24-bit pictures with pixels, of one width
// and height, whose rows of 3 x width bytes are the file's rows (3 x width a multiple of 4).
// Both must have been read successfully.
BOOL CanCompute(const CMyDIB& first, const CMyDIB& second);

// Converts pDIB's working copy to grey in place: 0.299 R + 0.587 G, then + 0.114 B, in doubles,
// truncated, into all three bytes. Does nothing unless pDIB is a 24-bit picture with pixels
// that holds its blocks (HoldsWorkingCopy).
void ConvertToGrey(CMyDIB* pDIB);

// Dithers the grey working copy of pGrey into pTarget's working copy with the 3 x 3 threshold
// matrix. Does nothing unless both are 24-bit pictures with pixels that hold their blocks, of
// one width and height.
void DitherWithMatrix(const CMyDIB* pGrey, CMyDIB* pTarget, const int aryMatrix[3][3]);
