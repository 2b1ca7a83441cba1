# Sourced: configures and builds the two builds under build/ (build_windows, build_native).
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
win32_dir=$root/build/win32
native_dir=$root/build/native

build_windows() {
  cmake -S "$root" -B "$win32_dir" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null &&
  cmake --build "$win32_dir" -j "$(nproc)"
}

build_native() {
  cmake -S "$root" -B "$native_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$native_dir" -j "$(nproc)"
}
