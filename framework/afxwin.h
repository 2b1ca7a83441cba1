// The framework: the classes and functions that the program is written against.
#pragma once

#include <windows.h>

#include "exceptions.h"
#include "file.h"
#include "gdi.h"
#include "msgbox.h"
#include "object.h"
