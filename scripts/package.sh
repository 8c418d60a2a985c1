#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kestrun's Debian packages from a Release build in build-pkg/, installed under /usr:
#   kestrun          Kestrun, kestrun-query and libkestrun.so.1, the desktop entry, metainfo,
#                    manual pages, bash completion
#   libkestrun-dev   the library's header and CMake package
# and writes them to build-pkg/packages/. Then lintian checks them when it is installed (errors
# fail the script), and appstreamcli the installed tree's metainfo and desktop entry.
# Install with: apt-get install ./build-pkg/packages/kestrun_*.deb
#
# The maintainer is DEBFULLNAME <DEBEMAIL> when both are set (as for Debian's own tools), else git's
# user.name <user.email>.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# What packaging needs beyond the build: dpkg-shlibdeps (dpkg-dev) and file, which CPack uses to
# tell binaries from other files.
missing=()
for package in dpkg-dev file; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

if [[ -n ${DEBFULLNAME:-} && -n ${DEBEMAIL:-} ]]; then
    maintainer="$DEBFULLNAME <$DEBEMAIL>"
else
    maintainer="$(git config user.name) <$(git config user.email)>"
fi
[[ $maintainer =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || {
    echo "package.sh: no maintainer: set DEBFULLNAME and DEBEMAIL" >&2
    exit 2
}
commit=$(git rev-parse --short HEAD)
# The changelog's date is the commit's, so that the same commit gives the same packages.
date=$(git log -1 --format=%cD HEAD)

# Debian's compiler and linker flags for its packages: the hardening (stack protector,
# _FORTIFY_SOURCE, read-only relocations) that lintian looks for.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DKESTRUN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DKESTRUN_DEBIAN_DOCS=ON -DKESTRUN_PACKAGE_MAINTAINER="$maintainer" \
    -DKESTRUN_PACKAGE_COMMIT="$commit" -DKESTRUN_PACKAGE_DATE="$date"
cmake --build build-pkg -j "$(nproc)"
rm -rf build-pkg/packages
(cd build-pkg && cpack -G DEB)
ls -l build-pkg/packages/*.deb

status=0
# The programs' files as they land under /usr, for the desktop's validators.
rm -rf build-pkg/stage
DESTDIR="$PWD/build-pkg/stage" cmake --install build-pkg --component runtime >/dev/null
if command -v appstreamcli >/dev/null; then
    echo "== appstreamcli validate-tree =="
    appstreamcli validate-tree --no-net build-pkg/stage || status=1
fi
if command -v desktop-file-validate >/dev/null; then
    echo "== desktop-file-validate =="
    desktop-file-validate build-pkg/stage/usr/share/applications/*.desktop && echo ok || status=1
fi
if command -v lintian >/dev/null; then
    echo "== lintian =="
    lintian --fail-on error --display-info build-pkg/packages/*.deb || status=1
else
    echo "== lintian is not installed: apt-get install lintian to check the packages =="
fi
exit "$status"
