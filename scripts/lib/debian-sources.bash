# Sourced by the scripts that build Debian's source packages for another
# platform (scripts/windows-deps, scripts/web-deps): the sources come only
# through apt-get source with an apt set-up of our own (its own source list,
# lists and cache), so the machine's apt configuration is untouched, and
# every file must match a reviewed list.
#
# The caller sets root (the tree), sums (the list), packages (the source
# packages), list_only (1 to print a new list instead of checking), work,
# apt_dir and downloads (its folders), and pin_versions (1 to fetch the
# versions the list names rather than Debian's current ones), and defines
# log and die.

# The deb-src form of the machine's own Debian sources (deb822 files).
write_source_list() {
  local out="$apt_dir/sources.list.d/debian-src.sources" file found=0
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

apt_options=()
set_apt_options() {
  apt_options=(-q
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    -o Dir::State::status=/dev/null
    -o APT::Sandbox::User=root)
}
apt_private() { apt-get "${apt_options[@]}" "$@"; }
apt_cache_private() { apt-cache "${apt_options[@]}" "$@"; }

# The version of each package a list of file names holds (from its .dsc).
dsc_versions() { sed -n 's/^\([a-z0-9][a-z0-9.+-]*\)_\(.*\)\.dsc$/\1 \2/p' | sort; }

# What apt-get source is asked for: each package, at the version the list
# names when pin_versions is set (a file name drops the version's epoch,
# which apt wants back).
wanted_packages() {
  local pkg version full
  for pkg in "${packages[@]}"; do
    version=""
    if ((${pin_versions:-0} && !list_only)) && [[ -f "$sums" ]]; then
      version=$(awk '{ print $2 }' "$sums" | dsc_versions | awk -v p="$pkg" '$1 == p { print $2 }')
    fi
    if [[ -z "$version" ]]; then echo "$pkg"; continue; fi
    full=$(apt_cache_private showsrc "$pkg" 2>/dev/null |
      awk -v v="$version" '/^Version:/ { w = $2; sub(/^[0-9]+:/, "", w); if (w == v) { print $2; exit } }' || true)
    echo "$pkg=${full:-$version}"
  done
}

fetch_sources() {
  [[ -f "$work/stamps/sources" ]] && return 0
  set_apt_options
  # A listing run starts from nothing: files of an earlier version must
  # not stay in the new list.
  ((list_only)) && rm -rf "$downloads"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$downloads"
  write_source_list
  log "reading the source package lists"
  apt_private update >"$work/apt-update.log" 2>&1 || die "apt-get update failed: see $work/apt-update.log"
  local wanted
  mapfile -t wanted < <(wanted_packages)
  log "downloading ${wanted[*]}"
  # apt-get source can fail on a missing signature file while every tarball
  # arrived: the files decide, below, not its exit status.
  (cd "$downloads" && apt_private source --download-only "${wanted[@]}") >"$work/apt-source.log" 2>&1 || true
  if ((list_only)); then
    print_new_list
    exit 0
  fi
  check_sources
  touch "$work/stamps/sources"
}

# The header of the list, then one line per downloaded file.
print_new_list() {
  [[ -f "$sums" ]] && sed -n '/^#/p' "$sums"
  (cd "$downloads" && sha256sum -- *)
  [[ -f "$sums" ]] || return 0
  local name
  for name in $(cd "$downloads" && ls); do
    grep -q "  $name\$" "$sums" || log "new in the list: $name"
  done
  while read -r _ name; do
    [[ -z "$name" || -f "$downloads/$name" ]] || log "gone from the list: $name"
  done < <(grep -v '^#' "$sums")
}

check_sources() {
  local file name expected actual bad=0 changed=0 pkg listed offered
  for file in "$downloads"/*; do
    [[ -e "$file" ]] || continue
    name=$(basename "$file")
    expected=$(awk -v n="$name" '$2 == n { print $1 }' "$sums")
    if [[ -z "$expected" ]]; then
      log "not in the sources list: $name"; bad=1; continue
    fi
    actual=$(sha256sum "$file" | cut -d' ' -f1)
    if [[ "$actual" != "$expected" ]]; then
      log "CHANGED: $name (sha256 $actual, the list says $expected)"; bad=1; changed=1
    fi
  done
  while read -r expected name; do
    [[ -z "$name" || "$expected" == \#* ]] && continue
    [[ -f "$downloads/$name" ]] || { log "missing: $name"; bad=1; }
  done <"$sums"
  ((bad == 0)) && return 0
  # Debian publishes an update under new file names: say which package
  # moved to which version, and how the list is refreshed.
  local updates=0
  while read -r pkg offered; do
    listed=$(awk '{ print $2 }' "$sums" | dsc_versions | awk -v p="$pkg" '$1 == p { print $2 }')
    if [[ -n "$listed" && "$listed" != "$offered" ]]; then
      log "Debian now offers $pkg $offered; the list holds $listed (a security or point update)"
      updates=1
    fi
  done < <(ls "$downloads" | dsc_versions)
  if ((${pin_versions:-0})); then
    log "a version the list pins may be gone from Debian: see $work/apt-source.log"
    updates=1
  fi
  if ((changed)); then
    log "a file kept its name but not its contents: that is no Debian update but a damaged or"
    log "foreign download; do not refresh the list for it (remove $work and try again)"
  fi
  if ((updates)); then
    local script="${0#"$root"/}" list="${sums#"$root"/}"
    log "to build the new version, refresh the list as a reviewed change:"
    log "  $script --list-sums >new.sha256 && mv new.sha256 $list"
    log "  git diff $list   # only the updated packages' lines may change; then build, test, commit"
  fi
  die "the downloaded sources do not match $sums"
}

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack() {
  local pkg=$1 dsc dir
  dsc=$(ls "$downloads/${pkg}_"*.dsc | head -1)
  dir="$work/src/$pkg"
  rm -rf "$dir"
  mkdir -p "$work/src"
  dpkg-source --no-check -x "$dsc" "$dir" >"$work/unpack-$pkg.log" 2>&1 || die "could not unpack $pkg: see $work/unpack-$pkg.log"
  echo "$dir"
}
