# Sourced: configures and builds the builds under build/ (build_windows, build_native, and
# build_fuzz for the fuzz targets).
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
win32_dir=$root/build/win32
native_dir=$root/build/native
fuzz_dir=$root/build/fuzz

build_windows() {
  cmake -S "$root" -B "$win32_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null &&
  cmake --build "$win32_dir" -j "$(nproc)"
}

build_native() {
  cmake -S "$root" -B "$native_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$native_dir" -j "$(nproc)"
}

# The fuzz targets of fuzz/, with clang: a CMake project of their own over the image code.
build_fuzz() {
  cmake -S "$root/fuzz" -B "$fuzz_dir" -DCMAKE_CXX_COMPILER=clang++ >/dev/null &&
  cmake --build "$fuzz_dir" -j "$(nproc)"
}
