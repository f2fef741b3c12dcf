#!/usr/bin/env bash
# The Debian packages the scripts install are all the build needs. Every library on the link lines,
# every include folder and header the compiler read, every CMake file the configuration read, the
# pkg-config modules and the build tools belong to a package listed in scripts/lib.sh or pulled in
# by a listed one (Depends/PreDepends, first alternative), or to one every Debian system has
# (Essential, Priority required). The build must come from PACKAGES alone (scripts/run.sh and
# scripts/bench.sh install no more); PACKAGING_PACKAGES only add what makes and checks the Debian
# package. A machine with more installed builds anyway, so this is what fails there when a package
# is missing from the lists.
# Then it checks a copy of the lists without zlib1g-dev and expects that to fail, naming it: a
# check that cannot fail proves nothing.
# Argument: the build folder, built. ZEMRA_PACKAGE_LIST: the lib.sh to read the lists from.
set -euo pipefail
export LC_ALL=C
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
lists="$(realpath "${ZEMRA_PACKAGE_LIST:-$source_dir/scripts/lib.sh}")"
# The self-test's package: the build needs it and no other listed package pulls it in.
self_test_drop=zlib1g-dev
scratch="$(mktemp -d /tmp/zemra-build-packages.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
cache="$build/CMakeCache.txt"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }

# What was used: class (P: by the build, T: by making and checking the package), kind, path, where
# it was seen. Problems found on the way go to problems.
exec 3>"$scratch/used" 4>"$scratch/problems"
use() {
  if [ -n "$3" ]; then printf '%s\t%s\t%s\t%s\n' "$@" >&3; else problem "an empty $2 path ($4)"; fi
}
problem() { printf '%s\n' "$*" >&4; }

# The build tree as CMake's Makefile generator (scripts/lib.sh's build) leaves it.
for f in CMakeCache.txt CMakeFiles/Makefile.cmake '*/CMakeFiles/*.dir/link.txt' '*/CMakeFiles/*.dir/flags.make' \
  '*/CMakeFiles/*.dir/*.o.d'; do
  if [ -z "$(find "$build" -path "$build/$f" -print -quit)" ]; then
    echo "FAIL: no $f in $build: not a finished build of CMake's Makefile generator"
    exit 1
  fi
done

compiler="$(cache_value CMAKE_CXX_COMPILER)"
mapfile -t search_dirs < <("$compiler" -print-search-dirs | sed -n 's/^libraries: =//p' | tr ':' '\n' | sed '/^$/d')
# find_lib NAME DIR...: what the linker takes for -lNAME (per folder the shared library first).
find_lib() {
  local name="$1" d f
  shift
  for d in "$@"; do
    if [[ $name == :* ]]; then
      f="$d/${name#:}"
      [ -e "$f" ] && { found="$f"; return 0; }
    else
      for f in "$d/lib$name.so" "$d/lib$name.a"; do [ -e "$f" ] && { found="$f"; return 0; }; done
    fi
  done
  return 1
}
# link_flags ORIGIN DIR TOKEN...: the libraries and include folders among compiler/linker
# arguments (relative paths are taken from DIR).
link_flags() {
  local origin="$1" dir="$2" t i
  shift 2
  local tok=("$@") ldirs=()
  for ((i = 0; i < ${#tok[@]}; i++)); do
    case "${tok[i]}" in
      -L) ldirs+=("${tok[i + 1]:-}") ;;
      -L*) ldirs+=("${tok[i]#-L}") ;;
    esac
  done
  for ((i = 0; i < ${#ldirs[@]}; i++)); do [[ ${ldirs[i]} == /* ]] || ldirs[i]="$dir/${ldirs[i]}"; done
  for ((i = 0; i < ${#tok[@]}; i++)); do
    t="${tok[i]}"
    case "$t" in
      -isystem | -I | -iquote | -idirafter | -L)
        i=$((i + 1))
        folder "$origin" "$dir" "${tok[i]:-}"
        ;;
      -I* | -L*) folder "$origin" "$dir" "${t#-?}" ;;
      -l*)
        if find_lib "${t#-l}" ${ldirs[@]+"${ldirs[@]}"} "${search_dirs[@]}"; then
          use P library "$found" "$origin ($t)"
        else
          problem "$t ($origin): no such library on the linker search path"
        fi
        ;;
      -*) ;;
      *.so | *.so.* | *.a)
        [[ $t == /* ]] || t="$dir/$t"
        use P library "$t" "$origin"
        ;;
    esac
  done
}
folder() {
  local p="$3"
  [[ $p == /* ]] || p="$2/$p"
  use P folder "$p" "$1"
}

# Link lines of every target (the first word is the linker or archiver).
while IFS= read -r f; do
  dir="${f%/CMakeFiles/*}"
  while read -ra words; do
    [ ${#words[@]} -gt 0 ] || continue
    use P tool "${words[0]}" "${f#"$build"/}"
    link_flags "${f#"$build"/}" "$dir" "${words[@]:1}"
  done <"$f"
done < <(find "$build" -path '*/CMakeFiles/*.dir/link.txt' | sort)

# Include folders of every target.
while IFS= read -r f; do
  dir="${f%/CMakeFiles/*}"
  read -ra words < <(sed -n 's/^C\(XX\)\?_INCLUDES = //p' "$f" | tr '\n' ' ') || true
  if [ ${#words[@]} -gt 0 ]; then link_flags "${f#"$build"/}" "$dir" "${words[@]}"; fi
done < <(find "$build" -path '*/CMakeFiles/*.dir/flags.make' | sort)

# Headers the compiler read (its dependency files; relative paths are from the target's folder).
find "$build" -path '*/CMakeFiles/*.dir/*.o.d' -print0 | xargs -0 -r awk -v build="$build" '
  FNR == 1 {
    dir = FILENAME; sub(/\/CMakeFiles\/.*/, "", dir)
    origin = substr(FILENAME, length(build) + 2)
  }
  {
    for (i = 1; i <= NF; i++) {
      t = $i
      if (t == "\\" || t ~ /:$/) continue
      if (t !~ /^\//) t = dir "/" t
      if (!(t in seen)) { seen[t] = 1; print "P\theader\t" t "\t" origin }
    }
  }' >&3

# The pkg-config modules the configuration asked for, as pkg-config gives them.
mapfile -t modules < <(sed -n 's/^__pkg_config_arguments_[A-Za-z0-9_]*:INTERNAL=//p' "$cache" | tr ';' '\n' |
  grep -vxE 'REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH' |
  sed 's/[<>=].*//' | sort -u)
pkg_config="$(cache_value PKG_CONFIG_EXECUTABLE)"
for m in "${modules[@]}"; do
  if pc="$("$pkg_config" --path "$m" 2>/dev/null)"; then
    use P pkg-config "$pc" "pkg-config $m"
    read -ra words < <("$pkg_config" --cflags --libs "$m") || true
    link_flags "pkg-config $m" "$build" "${words[@]}"
  else
    problem "pkg-config module $m: not found"
  fi
done

# CMake files the configuration read (Qt's package files, CMake's modules).
sed -n '/^set(CMAKE_MAKEFILE_DEPENDS/,/^ *)/s/^ *"\(.*\)"$/\1/p' "$build/CMakeFiles/Makefile.cmake" |
  while IFS= read -r f; do
    [[ $f == /* ]] || f="$build/$f"
    use P cmake "$f" CMakeFiles/Makefile.cmake
  done

# Build tools: CMake and what it found and runs, the compiler's own programs, Qt's generators; what
# makes and checks the package.
for v in CMAKE_COMMAND CMAKE_CTEST_COMMAND CMAKE_CXX_COMPILER CMAKE_AR CMAKE_RANLIB CMAKE_MAKE_PROGRAM \
  PKG_CONFIG_EXECUTABLE GZIP_EXECUTABLE; do
  use P tool "$(cache_value "$v")" "CMakeCache.txt $v"
done
for v in CMAKE_CPACK_COMMAND CMAKE_STRIP; do
  use T tool "$(cache_value "$v")" "CMakeCache.txt $v"
done
for p in cc1plus collect2 ld as; do
  t="$("$compiler" -print-prog-name="$p")"
  [[ $t == /* ]] || t="$(command -v "$t" || echo "$t")"
  use P tool "$t" "$compiler -print-prog-name=$p"
done
grep -ho '"[A-Z_]*_EXECUTABLE" : "[^"]*"' "$build"/*/CMakeFiles/*_autogen.dir/*.json 2>/dev/null | sort -u |
  while IFS='"' read -r _ v _ t _; do use P tool "$t" "AUTOGEN $v"; done
for p in dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli lintian; do
  if t="$(command -v "$p")"; then use T tool "$t" "tests/install/check_package.sh"; else
    problem "$p (run by tests/install/check_package.sh): not found"; fi
done
exec 3>&- 4>&-

# One row per path, normalised (the build's class wins; two places it was seen, and how many
# more); paths inside the build or source tree are our own.
cut -f3 "$scratch/used" | xargs -d '\n' -r realpath -ms -- >"$scratch/norm"
paste "$scratch/used" "$scratch/norm" | sort -t $'\t' -k5,5 -k1,1 -k4,4 | awk -F'\t' -v OFS='\t' '
    function flush() {
      if (path != "") print cls, kind, path, origins (more ? " and " more " more" : "")
    }
    $5 != path { flush(); path = $5; cls = $1; kind = $2; origins = last = $4; n = 1; more = 0; next }
    $4 != last { if (n < 2) origins = origins "; " $4; else more++; n++ }
    { last = $4 }
    END { flush() }' >"$scratch/rows"
cut -f3 "$scratch/rows" | xargs -d '\n' -r realpath -m -- >"$scratch/resolved"
paste "$scratch/rows" "$scratch/resolved" |
  awk -F'\t' -v OFS='\t' -v b="$build/" -v s="$source_dir/" '
    function ours(p) { return index(p "/", b) == 1 || index(p "/", s) == 1 }
    !ours($3) && !ours($5) { print $1, $2, $3, $5, $4 }' >"$scratch/checked"

# Owners (dpkg -S takes them all at once) of the path as used and of the file it leads to: a
# symlink's package (libz.so of zlib1g-dev) is needed as well as its target's (zlib1g); a path
# nobody owns (an alternative's link) counts by its target. With usrmerge dpkg may know /lib/x as
# /usr/lib/x or the other way round.
awk -F'\t' '{
    for (i = 3; i <= 4; i++) {
      p = $i; print p
      if (p ~ /^\/usr\/(s?bin|lib[^\/]*)\//) print substr(p, 5)
      else if (p ~ /^\/(s?bin|lib[^\/]*)\//) print "/usr" p
    }
  }' "$scratch/checked" | sort -u >"$scratch/candidates"
xargs -d '\n' -r dpkg -S <"$scratch/candidates" 2>/dev/null | grep -v '^diversion by ' >"$scratch/dpkg" || true
awk -F'\t' -v OFS='\t' '
  function owned(p,   a) {
    a = p ~ /^\/usr\/(s?bin|lib[^\/]*)\// ? substr(p, 5) : p ~ /^\/(s?bin|lib[^\/]*)\// ? "/usr" p : ""
    return owners[p] (owners[p] != "" && owners[a] != "" ? " " : "") owners[a]
  }
  FILENAME == ARGV[1] {
    k = index($0, ": /"); p = substr($0, k + 2); n = split(substr($0, 1, k - 1), o, ", ")
    for (i = 1; i <= n; i++) { sub(/:.*/, "", o[i]); owners[p] = owners[p] (owners[p] == "" ? "" : " ") o[i] }
    next
  }
  { print $0, owned($3), $3 == $4 ? "" : owned($4) }' "$scratch/dpkg" "$scratch/checked" >"$scratch/owned"

# The lists, as the scripts have them.
read_lists() {
  bash -c 'source "$1" >/dev/null || exit 1
    for p in "${PACKAGES[@]}"; do printf "P\t%s\n" "$p"; done
    for p in "${PACKAGING_PACKAGES[@]}"; do printf "T\t%s\n" "$p"; done' _ "$1"
}
read_lists "$lists" >"$scratch/lists"
grep -q '^P' "$scratch/lists" || { echo "FAIL: no PACKAGES in $lists"; exit 1; }

# Who depends on whom: one apt-cache call for everything listed. Each group of alternatives counts
# by its first one, as apt installs it; a virtual package by its providers.
cut -f2 "$scratch/lists" | sort -u | xargs apt-cache depends --recurse --no-recommends --no-suggests \
  --no-conflicts --no-breaks --no-replaces --no-enhances 2>/dev/null | awk -v OFS='\t' '
  function flush() { if (first != "") print pkg, first; first = ""; virtual = 0 }
  /^[^ ]/ { flush(); pkg = $0; cont = 0; next }
  /^ [ |](Pre)?Depends: / {
    t = $0; sub(/^ [ |](Pre)?Depends: /, "", t)
    infirst = !cont
    if (infirst) { flush(); if (t ~ /^</) virtual = 1; else first = t }
    cont = (substr($0, 2, 1) == "|")
    next
  }
  /^    / { if (infirst && virtual) { sub(/^ +/, ""); print pkg, $0 } }
  END { flush() }' | grep -v '^<' >"$scratch/graph" || true
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\n' |
  awk -F'\t' '$1 ~ /^ii/ && ($3 == "yes" || $4 == "required") { print $2 }' >"$scratch/base"

# check LISTS_FILE NAME OUT: 0 when every checked path is owned by a package the lists install.
check() {
  local lists_file="$1" shown="$2" out="$3"
  read_lists "$lists_file" >"$scratch/check_lists"
  awk -F'\t' -v OFS='\t' -v shown="$shown" '
    function reach(cls, p,   n, i, d, queue, head) {
      head = 1; n = 0
      for (p in start) if (start[p] == "P" || cls == "T") { queue[++n] = p; have[cls, p] = 1 }
      while (head <= n) {
        p = queue[head++]
        for (i = 1; i <= deg[p]; i++) { d = dep[p, i]; if (!((cls, d) in have)) { have[cls, d] = 1; queue[++n] = d } }
      }
    }
    FILENAME == ARGV[1] { dep[$1, ++deg[$1]] = $2; next }
    FILENAME == ARGV[2] { base[$1] = 1; next }
    FILENAME == ARGV[3] { if (!($2 in start) || $1 == "P") start[$2] = $1; next }
    FNR == 1 && FILENAME == ARGV[4] { reach("P"); reach("T") }
    # Fine when one owner of the path and one of its target (if any) are installed.
    {
      cls = $1; kind = $2; path = $3; origin = $5
      if ($6 == "" && $7 == "") {
        if (system("test -e \"" path "\"") != 0) bad[++nbad] = path " (" kind ", " origin "): does not exist"
        else bad[++nbad] = path " (" kind ", " origin "): belongs to no Debian package"
        next
      }
      for (c = 6; c <= 7; c++) {
        if ($c == "") continue
        n = split($c, o, " "); ok = 0
        for (i = 1; i <= n; i++) if (o[i] in base || (cls, o[i]) in have) ok = 1
        if (ok) continue
        key = $c
        if (!(key in count) || (cls == "P" && class[key] == "T")) {
          if (!(key in count)) keys[++nkeys] = key
          class[key] = cls; example[key] = (c == 6 ? path : $4 " (target of " path ")") " (" kind ", " origin ")"
        }
        count[key]++
        if (cls == "P") for (i = 1; i <= n; i++) if (("T", o[i]) in have) onlyT[key] = 1
      }
    }
    END {
      for (k = 1; k <= nkeys; k++) {
        n = split(keys[k], o, " ")
        who = n == 1 ? o[1] : "one of " keys[k]
        if (class[keys[k]] == "P")
          printf "FAIL: %s is used by the build, but %s neither lists it in PACKAGES (all scripts/run.sh and scripts/bench.sh install to build) nor pulls it in", who, shown
        else
          printf "FAIL: %s is used to make or check the Debian package, but %s neither lists it in PACKAGES or PACKAGING_PACKAGES nor pulls it in", who, shown
        printf ":\n  %s", example[keys[k]]
        if (count[keys[k]] > 1) printf "\n  and %d more of its paths", count[keys[k]] - 1
        if (keys[k] in onlyT) printf "\n  (only PACKAGING_PACKAGES pull it in: the build must come from PACKAGES alone)"
        printf "\n"
      }
      for (k = 1; k <= nbad; k++) print "FAIL: " bad[k]
      exit (nkeys + nbad > 0)
    }' "$scratch/graph" "$scratch/base" "$scratch/check_lists" "$scratch/owned" >"$out"
}

# What was checked, and the packages it came from (paths with one owner: folders many packages
# share are left out), with one path each.
printf 'checked (outside the build and source trees): %s\n' \
  "$(cut -f2 "$scratch/owned" | sort | uniq -c | awk '{ printf "%s%d %s", (NR > 1 ? ", " : ""), $1, $2 }')"
echo "pkg-config modules: ${modules[*]}"
echo "packages that own them:"
awk -F'\t' '{
    if ($6 != "" && $6 !~ / / && !seen[$6]++) printf "  %-28s %s\n", $6, $3
    if ($7 != "" && $7 !~ / / && !seen[$7]++) printf "  %-28s %s\n", $7, $4
  }' "$scratch/owned" | sort

failures=0
if [ -s "$scratch/problems" ]; then
  sed 's/^/FAIL: /' "$scratch/problems"
  failures=1
fi
if check "$lists" "${lists#"$source_dir"/}" "$scratch/result"; then
  echo "every one comes from ${lists#"$source_dir"/} (PACKAGES, PACKAGING_PACKAGES) or their dependencies"
else
  cat "$scratch/result"
  failures=1
fi

# The same check on the lists without one package the build needs must fail and name it.
if [ -z "${ZEMRA_PACKAGE_LIST:-}" ]; then
  without="$scratch/without/scripts/lib.sh"
  mkdir -p "${without%/*}"
  sed -E "s/(^|[[:space:](])$self_test_drop([[:space:])]|$)/\1\2/g" "$lists" >"$without"
  if ! cut -f2 "$scratch/lists" | grep -qx -- "$self_test_drop" || read_lists "$without" | cut -f2 | grep -qx -- "$self_test_drop"; then
    echo "FAIL: self-test: $self_test_drop is not in the lists, or could not be taken out; name another package the build needs"
    failures=1
  elif check "$without" "a copy of ${lists#"$source_dir"/} without $self_test_drop" "$scratch/self_test"; then
    echo "FAIL: self-test: the check passes on the lists without $self_test_drop"
    failures=1
  elif ! grep -q "^FAIL: $self_test_drop " "$scratch/self_test"; then
    echo "FAIL: self-test: the check on the lists without $self_test_drop failed without naming it:"
    sed 's/^/  /' "$scratch/self_test"
    failures=1
  else
    echo "self-test: without $self_test_drop the check fails as it should:"
    sed 's/^/  | /' "$scratch/self_test"
  fi
fi

[ "$failures" = 0 ] && echo "build packages check passed"
exit "$failures"
