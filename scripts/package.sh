#!/usr/bin/env bash
# Installs what is missing, builds and makes the Debian package build/zemra-erp_<version>_<arch>.deb
# (install it with: sudo apt install ./build/zemra-erp_*.deb).
source "$(dirname "$0")/lib.sh"

install_packages "${PACKAGING_PACKAGES[@]}"
build

cd "$BUILD_DIR"
cpack -G DEB
ls -1 "$BUILD_DIR"/zemra-erp_*.deb
