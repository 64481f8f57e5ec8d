#!/usr/bin/env bash
# The 32-bit root: a Debian 12 root file system with wine32 and the tools the end-to-end scripts
# use, made by mmdebstrap into build/root32/root. The 32-bit suites run in it. Where this machine's
# kernel runs 32-bit programs (the probe), they run natively in it, as a chroot in mount and
# process namespaces of their own; elsewhere scripts/vm.sh boots the same root in an emulated VM.
#
#   scripts/root32.sh image      makes the root when it is missing or its recipe changed
#   scripts/root32.sh probe      exit code 0 when this kernel runs a static i386 program
#   scripts/root32.sh run [--timeout S] [--display] SCRIPT [ARGUMENT...]
#       runs SCRIPT (bash) in the root, in the repository's folder, which is bound in at its own
#       path, with its ARGUMENTs; a private /tmp, /dev/shm and /proc. Every process of the job ends
#       with it and every mount goes with its namespace, whatever the job's end. A time-out (default
#       1800 s; 0 for none) fails with exit code 124. --display lends the job this machine's
#       DISPLAY (its X socket folder bound in); without it the job starts an Xvfb of its own.
#   scripts/root32.sh path       prints the root's folder
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
base=$repo/build/root32
root=$base/root

# What the root holds: wine32 with the tools of the end-to-end scripts, CTest for the one list of
# suites. Recommends stay out. The guest's kernel and init come from scripts/vm.sh.
root_packages=(
  wine32:i386 libwine:i386
  xvfb xdotool x11-utils x11-apps
  cmake busybox-static passwd python3 unzip procps
)
# The unprivileged user of the read-only cases (scripts/wine-session.sh), made with the root so
# that a chroot and a VM have the same one.
test_user=psswitch

say() { echo "root32: $*" >&2; }

# What the root is made of: when this changes, it is made anew. Raise the layout number when
# make_root changes what it makes. The host's Wine is part of it: the root's follows the host's.
recipe() {
  printf '%s\n' "layout: 1" "packages: ${root_packages[*]}" "user: $test_user" \
    "host wine: $(dpkg-query -W -f='${Version}' wine64 2>/dev/null || true)"
}

# The roots this machine has made, one per recipe, for the next clone of the repository: mmdebstrap
# spends minutes and two of processor time downloading and unpacking the same packages each time,
# a copy some seconds. Each tree takes a copy of its own, so that no two share the files a job
# writes in its root (the test user's prefixes). PRIVACY_ROOT32_CACHE=none makes every root anew.
cache=${PRIVACY_ROOT32_CACHE:-/var/cache/privacy-switch/root32}
cache_entry() { echo "$cache/$(recipe | sha256sum | cut -c1-16)"; }

make_root() {
  local new=$base/root.new sources=()
  rm -rf "$new"
  mkdir -p "$base"
  # The host's own sources (its mirror, updates and security), so the root's Wine matches the host's.
  [[ -f /etc/apt/sources.list.d/debian.sources ]] && sources=(/etc/apt/sources.list.d/debian.sources)
  say "making the root: ${root_packages[*]}"
  # Nothing of the 32-bit job starts before the root, and the builds beside it (that nothing waits
  # for) would take the processor from it: mmdebstrap goes first (nice -10), at the disk too.
  # Beside two builds of -j8 on 8 cores it took 483 s at the builds' priority, 198 s so.
  # The first hook is a shell command that mmdebstrap runs with the new root as $1.
  # shellcheck disable=SC2016
  nice -n -10 ionice -c 2 -n 0 mmdebstrap --mode=root --variant=apt --architectures=amd64,i386 --include="$(IFS=,; echo "${root_packages[*]}")" \
    --dpkgopt=force-unsafe-io \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
    --customize-hook='rm -rf "$1"/var/lib/apt/lists/* "$1"/var/cache/apt/*' \
    --customize-hook="chroot \"\$1\" useradd --create-home $test_user" \
    bookworm "$new" "${sources[@]}" </dev/null >"$base/mmdebstrap.log" 2>&1 ||
    { tail -n 20 "$base/mmdebstrap.log" >&2; say "mmdebstrap failed (log: $base/mmdebstrap.log)"; return 1; }
  rm -rf "$root"
  mv "$new" "$root"
  recipe >"$base/recipe"
  say "root: $(du -sh "$root" | cut -f1)"
}

# Callers at the same time (the VM's jobs beside the native ones): one makes the root, the others
# wait for it; none holds the lock longer.
ensure_root() {
  mkdir -p "$base"
  local lock code=0
  exec {lock}>"$base/root.lock"
  flock "$lock"
  if ! [[ -x $root/usr/lib/wine/wine && "$(cat "$base/recipe" 2>/dev/null)" == "$(recipe)" ]]; then
    local start=$SECONDS
    if copy_cached_root; then
      say "root copied from $(cache_entry) in $((SECONDS - start)) s"
    else
      make_root || code=$?
      ((code)) || { say "root made in $((SECONDS - start)) s"; keep_root_in_cache; }
    fi
  fi
  exec {lock}>&-
  return "$code"
}

# The cached root of this recipe, copied into this tree; false when the machine has none.
copy_cached_root() {
  [[ $cache != none ]] || return 1
  local entry new=$base/root.new
  entry=$(cache_entry)
  [[ -x $entry/root/usr/lib/wine/wine && "$(cat "$entry/recipe" 2>/dev/null)" == "$(recipe)" ]] || return 1
  rm -rf "$new"
  cp -a "$entry/root" "$new" || { rm -rf "$new"; return 1; }
  rm -rf "$root"
  mv "$new" "$root"
  cp "$entry/recipe" "$base/recipe"
}

# A copy of the root just made, for the next tree; a cache that cannot be written costs only time.
keep_root_in_cache() {
  [[ $cache != none ]] || return 0
  local entry
  entry=$(cache_entry)
  mkdir -p "$cache" || return 0
  local lock
  exec {lock}>"$cache/lock"
  flock "$lock"
  if ! [[ -f $entry/recipe ]]; then
    rm -rf "$entry.new"
    if mkdir -p "$entry.new" && cp -a "$root" "$entry.new/root" && recipe >"$entry.new/recipe"; then
      mv "$entry.new" "$entry"
    else
      rm -rf "$entry.new"
      say "could not keep the root in $cache (the next tree makes its own)"
    fi
  fi
  exec {lock}>&-
}

# A static i386 program that exits with code 42 (scripts/probe32.py): a kernel without 32-bit
# support refuses to run it.
probe() {
  local program
  program=$(mktemp /tmp/probe32.XXXXXX)
  trap 'rm -f "$program"' RETURN
  python3 "$repo/scripts/probe32.py" "$program" || return 1
  local code=0
  "$program" 2>/dev/null || code=$?
  ((code == 42))
}

run_job() {
  local timeout=1800 display=
  while [[ $# -gt 0 ]]; do
    case $1 in
      --timeout) timeout=$2; shift 2 ;;
      --display) display=${DISPLAY:?--display: no DISPLAY is set}; shift ;;
      *) break ;;
    esac
  done
  [[ $# -ge 1 ]] || { echo "usage: $0 run [--timeout S] [--display] SCRIPT [ARGUMENT...]" >&2; return 64; }
  ensure_root
  # The namespace's first process mounts what Wine and X need and enters the root. With --pid, the
  # kernel ends every process left in the namespace when that first process ends; the mounts go
  # with the namespace.
  local code=0
  # The namespace's script is bash's, with its own $1...: single-quoted so that this shell expands none of it.
  # shellcheck disable=SC2016
  timeout --kill-after=10 "$timeout" unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" -- \
    bash -euc '
      root=$1 repo=$2 display=$3
      shift 3
      mount --rbind /dev "$root/dev"
      mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
      mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
      mkdir -p "$root$repo"
      mount --bind "$repo" "$root$repo"
      environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb)
      if [[ -n $display ]]; then
        mkdir "$root/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        environment+=(DISPLAY="$display")
      fi
      exec chroot "$root" /usr/bin/env -i "${environment[@]}" bash -c "cd \"\$0\" && exec bash \"\$@\"" "$repo" "$@"
    ' root32 "$root" "$repo" "$display" "$@" </dev/null || code=$?
  if ((code == 124 || code == 137)); then
    say "TIME-OUT: the job was ended after $timeout s"
    return 124
  fi
  return "$code"
}

case ${1:-} in
  image) ensure_root ;;
  probe) probe ;;
  run) shift; run_job "$@" ;;
  path) echo "$root" ;;
  *) echo "usage: $0 image | probe | run [--timeout S] [--display] SCRIPT [ARGUMENT...] | path" >&2; exit 64 ;;
esac
