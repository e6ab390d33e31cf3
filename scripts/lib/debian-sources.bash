# Sourced by the scripts that build Debian's source packages for another
# platform (scripts/web-deps): the sources come only through apt-get source
# with an apt set-up of our own, and every file must match a reviewed list.
#
# The caller sets: work (the build's folder), sums (the list), packages (the
# source packages), list_only (1 to print the sums instead of checking them)
# and defines log and die.

apt_dir() { echo "$work/apt"; }
downloads_dir() { echo "$work/downloads"; }

# The deb-src form of the machine's own Debian sources (deb822 files).
write_source_list() {
  local out file found=0
  out="$(apt_dir)/sources.list.d/debian-src.sources"
  : >"$out"
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    grep -q 'debian-archive-keyring' "$file" || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$file" >>"$out"
    printf '\n' >>"$out"
    found=1
  done
  ((found)) || die "no Debian source found in /etc/apt/sources.list.d"
}

apt_options() {
  local dir; dir=$(apt_dir)
  printf '%s\n' -q \
    -o Dir::Etc::SourceList=/dev/null \
    -o Dir::Etc::SourceParts="$dir/sources.list.d" \
    -o Dir::State::Lists="$dir/lists" \
    -o Dir::Cache="$dir/cache" \
    -o Dir::State::status=/dev/null \
    -o APT::Sandbox::User=root
}
apt_private() { local o; mapfile -t o < <(apt_options); apt-get "${o[@]}" "$@"; }
apt_cache_private() { local o; mapfile -t o < <(apt_options); apt-cache "${o[@]}" "$@"; }

# The pinned version of each package, from the list's .dsc names: apt-get
# source then fetches exactly what was reviewed, or fails saying so.
pinned_packages() {
  local pkg version full
  for pkg in "${packages[@]}"; do
    if ((list_only)) || [[ ! -f "$sums" ]]; then echo "$pkg"; continue; fi
    version=$(awk -v p="$pkg" '{ n = $2; if (index(n, p "_") == 1 && n ~ /\.dsc$/) { sub("^" p "_", "", n); sub(/\.dsc$/, "", n); print n } }' "$sums" | head -1)
    if [[ -z "$version" ]]; then echo "$pkg"; continue; fi
    # A file name drops the version's epoch; apt wants it back.
    full=$(apt_cache_private showsrc "$pkg" 2>/dev/null | awk -v v="$version" '/^Version:/ { w = $2; sub(/^[0-9]+:/, "", w); if (w == v) { print $2; exit } }' || true)
    echo "$pkg=${full:-$version}"
  done
}

fetch_sources() {
  [[ -f "$work/stamps/sources" ]] && return 0
  local downloads; downloads=$(downloads_dir)
  mkdir -p "$(apt_dir)/sources.list.d" "$(apt_dir)/lists/partial" "$(apt_dir)/cache/archives/partial" "$downloads"
  write_source_list
  log "reading the source package lists"
  apt_private update >"$work/apt-update.log" 2>&1 || die "apt-get update failed: see $work/apt-update.log"
  local wanted; mapfile -t wanted < <(pinned_packages)
  log "downloading ${wanted[*]}"
  # apt-get source can fail on a missing signature file while every tarball
  # arrived: the files decide, below, not its exit status.
  (cd "$downloads" && apt_private source --download-only "${wanted[@]}") >"$work/apt-source.log" 2>&1 || true
  if ((list_only)); then
    (cd "$downloads" && sha256sum -- *)
    exit 0
  fi
  check_sources
  touch "$work/stamps/sources"
}

check_sources() {
  local file name expected actual bad=0 downloads
  downloads=$(downloads_dir)
  for file in "$downloads"/*; do
    [[ -e "$file" ]] || continue
    name=$(basename "$file")
    expected=$(awk -v n="$name" '$2 == n { print $1 }' "$sums")
    if [[ -z "$expected" ]]; then
      log "not in the sources list: $name"; bad=1; continue
    fi
    actual=$(sha256sum "$file" | cut -d' ' -f1)
    if [[ "$actual" != "$expected" ]]; then
      log "CHANGED: $name (sha256 $actual, the list says $expected)"; bad=1
    fi
  done
  while read -r expected name; do
    [[ -z "$name" || "$expected" == \#* ]] && continue
    [[ -f "$downloads/$name" ]] || { log "missing: $name"; bad=1; }
  done <"$sums"
  if ((bad)); then
    log "the downloaded sources do not match $sums."
    log "Debian may have replaced a version (a security update): see $work/apt-source.log."
    log "To review the new files, run '$0 --list-sums' and put the lines it prints in the list."
    exit 1
  fi
}

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack() {
  local pkg=$1 dsc dir
  dsc=$(ls "$(downloads_dir)/${pkg}_"*.dsc | head -1)
  dir="$work/src/$pkg"
  rm -rf "$dir"
  mkdir -p "$work/src"
  dpkg-source --no-check -x "$dsc" "$dir" >"$work/unpack-$pkg.log" 2>&1 || die "could not unpack $pkg: see $work/unpack-$pkg.log"
  echo "$dir"
}

# The prefix's key: the sums list and the recipe that builds from it, so a
# changed configure line builds anew instead of reusing an old prefix.
recipe_key() {
  cat "$sums" "$@" | sha256sum | cut -c1-16
}
