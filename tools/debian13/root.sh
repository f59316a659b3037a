#!/usr/bin/env bash
# A Debian 13 ("trixie") root for building and testing Glimmora on Debian
# 13's compilers, libraries, compositors and GNOME Shell, from a Debian 12
# machine. Run as root.
#
#   tools/debian13/root.sh make
#       Makes the root with mmdebstrap from tools/debian13/packages.txt, or
#       keeps the one made before from the same list; prints its folder.
#   tools/debian13/root.sh run [--bind DIR]... [--] COMMAND [ARG...]
#       Runs COMMAND inside the root, in the current folder (which must be
#       bound), with the current environment but PATH. Bound at their own
#       paths: /proc, /sys, /dev, /tmp, this repository, XDG_RUNTIME_DIR if
#       set, and each DIR. A compositor inside serves a program outside
#       through its socket in a bound folder, and the other way round; the
#       processes inside are ordinary processes of this machine (no process
#       namespace), so a test outside sees, signals and waits for them.
#   tools/debian13/root.sh path
#       Prints the root's folder (made or not).
#
# The roots live in GLIMMORA_ROOT_CACHE (default /var/cache/glimmora), one
# folder per package list, named by the list's hash; a root is made in a
# folder of its own and renamed when complete, so a run never sees half a
# root; making one removes the roots of other lists. The mounts of a run are
# made in a mount namespace of its own and vanish with it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
cache=${GLIMMORA_ROOT_CACHE:-/var/cache/glimmora}
suite=trixie
mirror=http://deb.debian.org/debian

die() {
    echo "debian13/root.sh: $*" >&2
    exit 1
}

packages() {
    sed 's/#.*//' "$here/packages.txt" | tr -s ' \t' '\n' | sed '/^$/d'
}

# The root's folder: the suite and the hash of everything its making reads.
root_dir() {
    local hash
    hash=$({
        echo "$suite $mirror"
        packages
    } | sha256sum | cut -c1-16)
    echo "$cache/debian13-$hash"
}

make_root() {
    local root started partial
    root=$(root_dir)
    if [[ -f "$root/.complete" ]]; then
        echo "$root"
        return 0
    fi
    command -v mmdebstrap >/dev/null ||
        die "mmdebstrap is not installed (tools/install-deps.sh installs it)"
    mkdir -p "$cache"
    partial="$root.partial"
    rm -rf "$partial"
    started=$SECONDS
    echo "Making the Debian 13 root in $root ($(packages | wc -l) packages)" >&2
    # A session bus needs a machine id; the root's own stays empty otherwise.
    mmdebstrap --variant=apt --mode=root --aptopt='Apt::Install-Recommends "false"' \
        --include="$(packages | paste -sd,)" \
        --customize-hook='dbus-uuidgen >"$1/etc/machine-id"' \
        --customize-hook='chroot "$1" apt-get clean' \
        "$suite" "$partial" "$mirror" >&2 ||
        die "mmdebstrap failed"
    touch "$partial/.complete"
    # Roots of other package lists are of no further use.
    find "$cache" -mindepth 1 -maxdepth 1 -name 'debian13-*' ! -name "$(basename "$partial")" \
        -exec rm -rf {} +
    mv "$partial" "$root"
    echo "Made in $((SECONDS - started)) s: $(du -sh "$root" | cut -f1)" >&2
    echo "$root"
}

run_in_root() {
    local root binds=("$repo") dir
    root=$(root_dir)
    [[ -f "$root/.complete" ]] || die "no root at $root: run 'tools/debian13/root.sh make' first"
    while (($# > 0)); do
        case $1 in
        --bind)
            (($# >= 2)) || die "--bind needs a folder"
            [[ -d $2 ]] || die "--bind $2: no such folder"
            binds+=("$(realpath "$2")")
            shift 2
            ;;
        --)
            shift
            break
            ;;
        *) break ;;
        esac
    done
    (($# > 0)) || die "run needs a command"
    [[ -n ${XDG_RUNTIME_DIR:-} && -d $XDG_RUNTIME_DIR ]] && binds+=("$(realpath "$XDG_RUNTIME_DIR")")
    local here_bound=no
    for dir in /tmp "${binds[@]}"; do
        [[ $PWD == "$dir" || $PWD == "$dir"/* ]] && here_bound=yes
    done
    [[ $here_bound == yes ]] || die "the current folder $PWD is not bound into the root (--bind it)"
    # The mounts are private to the namespace unshare makes: they end with
    # its last process and never show outside. /run is a fresh tmpfs, as on
    # a booted machine, with logind's seats folder (GNOME Shell offers a lock
    # screen only where it is).
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        exec unshare --mount --propagation private -- /bin/bash -c '
        set -e
        root=$1 count=$2
        shift 2
        for dir in /proc /sys /dev /tmp; do
            mount --rbind "$dir" "$root$dir"
        done
        mount -t tmpfs -o mode=755 tmpfs "$root/run"
        mkdir -p "$root/run/systemd/seats" "$root/run/lock"
        for ((i = 0; i < count; i++)); do
            case $1 in
            /tmp | /tmp/*) ;;
            *)
                mkdir -p "$root$1"
                mount --rbind "$1" "$root$1"
                ;;
            esac
            shift
        done
        exec chroot "$root" /usr/bin/env --chdir="$PWD" "$@"' \
        _ "$root" "${#binds[@]}" "${binds[@]}" "$@"
}

case ${1:-} in
make) make_root ;;
run)
    shift
    run_in_root "$@"
    ;;
path) root_dir ;;
*)
    echo "usage: $0 make | run [--bind DIR]... [--] COMMAND [ARG...] | path" >&2
    exit 2
    ;;
esac
