#!/usr/bin/env bash
# The Debian package and what it installs: builds the package with CPack, unpacks it into a
# scratch root, checks the files and the dependencies, runs the installed program's --version and
# --help without a display, validates the desktop entry and the AppStream data and runs lintian.
# Argument: the build folder.
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d /tmp/zemra-package.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }

cd "$build"
if ! cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
deb="$(ls "$scratch"/out/zemra-erp_*.deb)"
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"

for f in usr/bin/zemra-erp \
  usr/share/applications/zemra-erp.desktop \
  usr/share/metainfo/ru.zemra.erp.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/zemra-erp.svg \
  usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/zemra-erp.png \
  usr/share/zemra-erp/db/{roles,schema,demo}.sql \
  usr/share/man/man1/zemra-erp.1.gz \
  usr/share/doc/zemra-erp/{copyright,changelog.gz}; do
  [ -s "$root/$f" ] || fail "missing /$f"
done
[ -x "$root/usr/bin/zemra-erp" ] || fail "/usr/bin/zemra-erp is not executable"
cmp -s "$root/usr/share/zemra-erp/db/schema.sql" "$source_dir/db/schema.sql" || fail "schema.sql differs"

# Linked libraries come from dpkg-shlibdeps, plugins and the ODBC driver are named by hand.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for d in libc6 libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-odbc libqt6sql6-psql qt6-qpa-plugins \
  libpq5 unixodbc odbc-postgresql libxlsxwriter4; do
  grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "no dependency on $d"
done

# The installed program answers without a display and before any connection.
program=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/zemra-erp")
version="$("${program[@]}" --version)" || fail "--version failed"
echo "--version: $version"
[[ "$version" =~ ^zemra-erp\ [0-9.]+\ \(build:\ [0-9]{8}\.[0-9]+\)$ ]] || fail "unexpected --version: $version"
[ "$version" = "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/app/zemra-erp" -v)" ] ||
  fail "the installed program's version differs from the build's"
"${program[@]}" --help | grep -q 'data-source | server database' || fail "--help lacks the arguments"

desktop-file-validate "$root/usr/share/applications/zemra-erp.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/ru.zemra.erp.metainfo.xml" || fail "appstreamcli"

# Errors fail; warnings are shown.
if ! lintian --fail-on error "$deb"; then fail "lintian"; fi

[ "$failures" = 0 ] && echo "package checks passed"
exit "$((failures > 0))"
