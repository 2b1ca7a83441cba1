// The heap under the 32-bit program: a block of a picture's size is taken from the system at
// new and given back at delete, so every press of Compute touches its pixel blocks afresh (what
// the benchmark, bench/press_bench.cpp, times). A small block stays in the heap.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>

namespace {

MEMORY_BASIC_INFORMATION RegionOf(const void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(address, &info, sizeof info);
  return info;
}

// The region a block lies in, asked for before it is deleted, and again after.
struct States {
  DWORD before, after;
};

States AroundDelete(std::size_t size) {
  BYTE* block = new BYTE[size];
  const MEMORY_BASIC_INFORMATION region = RegionOf(block);
  delete[] block;
  return {region.State, RegionOf(region.AllocationBase).State};
}

TEST(Heap, APictureSizedBlockIsMappedAtNewAndReleasedAtDelete) {
  for (std::size_t size : {std::size_t{3} * 512 * 512, std::size_t{3} * 4096 * 4096}) {
    const States states = AroundDelete(size);
    EXPECT_EQ(states.before, DWORD{MEM_COMMIT}) << size << " bytes";
    EXPECT_EQ(states.after, DWORD{MEM_FREE}) << size << " bytes";
  }
}

TEST(Heap, ASmallBlockStaysInTheHeapAfterDelete) {
  BYTE* keep = new BYTE[64];  // the heap's region stays in use while this lives
  const States states = AroundDelete(4096);
  EXPECT_EQ(states.before, DWORD{MEM_COMMIT});
  EXPECT_EQ(states.after, DWORD{MEM_COMMIT});
  delete[] keep;
}

}  // namespace
