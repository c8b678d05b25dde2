#!/usr/bin/env bash
# Builds the Debian package: a hardened Release build, cpack, then lintian.
#   scripts/build-deb.sh            writes build/deb/package/quorbix_<version>_<arch>.deb
#   BUILD_DIR=... scripts/build-deb.sh
# Prints the path of the package on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# With the tools for the package itself (dpkg-shlibdeps, dpkg-buildflags, lintian).
scripts/install-deps.sh dpkg-dev lintian

# Files in the package get the modes they are staged with.
umask 022

build_dir=${BUILD_DIR:-build/deb}
# Debian's hardening flags (fortify, stack protector, relro, bind now, PIE),
# as a Debian build would pass them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
c_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ld_flags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUORBIX_TESTS=OFF -DQUORBIX_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_C_FLAGS="$c_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ld_flags" -DCMAKE_SHARED_LINKER_FLAGS="$ld_flags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ld_flags" >/dev/null
cmake --build "$build_dir"

package_dir="$build_dir/package"
rm -f "$package_dir"/*.deb
cpack --config "$build_dir/CPackConfig.cmake" -B "$package_dir"
deb=$(find "$package_dir" -maxdepth 1 -name 'quorbix_*.deb' -print -quit)
[ -n "$deb" ] || { echo "build-deb: cpack wrote no package" >&2; exit 1; }

echo "build-deb: lintian"
lintian --fail-on error --display-info "$deb"

realpath "$deb"
