# Debian's source packages fetched with the ordinary apt client through a
# private source list (one deb-src entry for each deb entry of the machine),
# so nothing under /etc/apt changes. Sourced by the scripts that build
# libraries for other targets from Debian's own sources.
#
#   writeSourceList DIR      the private list, state and cache under DIR
#   privateApt DIR ARGS...   apt-get over them

# One deb-src stanza per Debian 'deb' stanza of the machine, with the same
# URIs, suites, components and keys.
debSourcesFrom822() {
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       {
         n = split($0, lines, "\n"); isDeb = 0; enabled = 1; out = ""
         for (i = 1; i <= n; i++) {
           line = lines[i]
           if (line ~ /^#/) continue
           if (line ~ /^Types:/) {
             if (line ~ /[: ]deb( |$)/) isDeb = 1
             line = "Types: deb-src"
           }
           if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
           out = out line "\n"
         }
         if (isDeb && enabled) print out
       }' "$1"
}

# The one-line form: every 'deb' line again as 'deb-src'.
debSourcesFromList() {
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$1"
}

writeSourceList() {
  local dir=$1
  rm -rf "$dir/sources"
  mkdir -p "$dir/sources" "$dir/lists/partial" "$dir/cache/archives/partial"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    debSourcesFrom822 /etc/apt/sources.list.d/debian.sources >"$dir/sources/debian-src.sources"
  fi
  if [[ -f /etc/apt/sources.list ]]; then
    debSourcesFromList /etc/apt/sources.list >"$dir/sources/debian-src.list"
  fi
  if ! grep -qs -e '^Types: deb-src' -e '^deb-src ' "$dir/sources"/*; then
    echo "No Debian package sources found in /etc/apt" >&2
    exit 1
  fi
}

privateApt() {
  local dir=$1
  shift
  apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$dir/sources" \
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" \
    -o APT::Sandbox::User=root "$@"
}
