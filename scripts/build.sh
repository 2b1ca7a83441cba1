# Sourced: configures and builds the builds under build/ (build_windows, build_native,
# build_fuzz for the fuzz targets, build_bench for the benchmark's native programs).
# build_windows and build_bench take target names; build_windows without any builds them all.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
win32_dir=$root/build/win32
native_dir=$root/build/native
fuzz_dir=$root/build/fuzz
bench_dir=${QUENVALE_BENCH_DIR:-$root/build/bench}

build_windows() {
  cmake -S "$root" -B "$win32_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null &&
  cmake --build "$win32_dir" -j "$(nproc)" ${1:+--target "$@"}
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

# The benchmark's native programs, optimised and without the sanitizers.
build_bench() {
  cmake -S "$root" -B "$bench_dir" -DCMAKE_BUILD_TYPE=Release -DQUENVALE_SANITIZE=OFF \
        -DQUENVALE_BENCHMARKS=ON >/dev/null &&
  cmake --build "$bench_dir" -j "$(nproc)" --target "$@"
}
