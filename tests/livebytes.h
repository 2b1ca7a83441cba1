// Counting the bytes that operator new has handed out and not yet taken back; a test program
// that wants it links tests/livebytes.cpp, which replaces the global new and delete.
#pragma once

#include <cstddef>

namespace livebytes {

// Bytes allocated through operator new and not yet deleted.
std::size_t Count();

}  // namespace livebytes
