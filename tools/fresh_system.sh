#!/usr/bin/env bash
# Runs the README's test command on a minimal Debian system of SUITE, as a new
# user on a fresh machine would: debootstrap's minimal base plus git and
# ca-certificates, nothing else. The repository's committed HEAD is cloned in
# and `./build.sh test` runs there with CI=true and no input; the script exits
# with its status.
#
# The bare system is made once from the Debian mirror that this machine's apt
# sources name and kept in a cache folder outside the clone, so later runs
# start from a copy of it in seconds. A half-made cache is made again.
#
#   tools/fresh_system.sh SUITE        for example bookworm or trixie
#
# Needs: root (or sudo), debootstrap, unshare (util-linux), a Debian host.
# The cache is $CORVANE_SYSTEM_CACHE, or ~/.cache/corvane-systems.
set -euo pipefail

suite=${1:-}
if [ -z "$suite" ] || [ $# -ne 1 ]; then
    echo "usage: $0 SUITE" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=CORVANE_SYSTEM_CACHE "$0" "$@"
fi

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
cache=${CORVANE_SYSTEM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-systems}
base=$cache/$suite

if ! command -v debootstrap >/dev/null; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

# The host's own Debian archive, as its apt sources name it.
mirror() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' |
        awk -v release="$codename" '$2 == release { print $1; exit }'
}

if [ ! -x "$base/usr/bin/git" ]; then
    url=$(mirror)
    if [ -z "$url" ]; then
        echo "no Debian archive found in this machine's apt sources" >&2
        exit 1
    fi
    echo "== making a bare $suite system from $url"
    rm -rf "$base" "$base.partial"
    mkdir -p "$cache"
    debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$base.partial" "$url" \
        >"$cache/$suite.debootstrap.log" 2>&1 || {
        tail -20 "$cache/$suite.debootstrap.log" >&2
        exit 1
    }
    apt-get -q clean -o RootDir="$base.partial" 2>/dev/null || true
    # Only a finished system gets the cache's name.
    mv "$base.partial" "$base"
fi

root=$(mktemp -d "$cache/$suite.run.XXXXXX")
# The mounts live only in the run's own namespace (below), so nothing of the
# host's is reachable from here; --one-file-system stays on the safe side.
trap 'rm -rf --one-file-system "$root"' EXIT
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/root/corvane"
echo "== $suite: $(cat "$root/etc/debian_version"), $(git -C "$repo" log -1 --format='%h %s')"

# A private mount namespace: the mounts below vanish with it, however the run
# ends.
status=0
unshare --mount --propagation private -- bash -euc '
    root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmp "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 CI=true \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/corvane && ./build.sh test" </dev/null
' fresh_system "$root" || status=$?
echo "== $suite: test command exited with status $status"
exit $status
