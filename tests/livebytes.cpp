// A test program linked with this file counts every byte that operator new hands out and
// operator delete takes back: livebytes::Count() is what is allocated now.
#include "livebytes.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::size_t liveBytes = 0;

void* Allocate(std::size_t size) {
  for (;;) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
      liveBytes += _msize(p);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void Release(void* p) {
  if (p == nullptr) return;
  liveBytes -= _msize(p);
  std::free(p);
}

}  // namespace

std::size_t livebytes::Count() { return liveBytes; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
