// The framework: the classes and functions that the program is written against.
#pragma once

#include <windows.h>

#include "exceptions.h"
#include "file.h"
#include "gdi.h"
#include "msgbox.h"
#include "object.h"

#ifdef _WIN32
#include <tchar.h>

#include "app.h"
#include "cmdtarget.h"
#include "dialog.h"
#include "wnd.h"
#endif
