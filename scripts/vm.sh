#!/usr/bin/env bash
# The emulated 32-bit-capable VM: where this machine's kernel runs no 32-bit code (scripts/root32.sh
# probe), wine32 runs in a qemu guest (software emulation) that boots the 32-bit root of
# scripts/root32.sh with Debian's kernel.
#
#   scripts/vm.sh image                        makes the root, the kernel and the initramfs under
#                                              build/vm/ when missing or changed
#   scripts/vm.sh run [options] SCRIPT [PATH...] [-- ARGUMENT...]
#       boots the image and runs SCRIPT (bash) with the ARGUMENTs in the repository's folder, at its
#       path on this machine, with each PATH (a file or folder of the repository) in it; brings back
#       its exit code, its output and what it left in /job/out (logs, window captures) into the
#       results folder. The job finds that folder as /job/out.
#       --out DIR      results folder (default build/vm/results; emptied first)
#       --timeout S    seconds before the VM is ended (default 1800); a time-out fails with exit 124
#       --share DIR    this machine's folder DIR, read-only in the guest at /job/share while the
#                      job runs (virtio 9p): files the job needs that come only once it runs
#                      (scripts/vm-tests.sh puts the packages there when they are made)
#       --cache DIR    this machine's folder DIR, writable in the guest at /job/cache: what one
#                      job keeps for the next (scripts/vm-tests.sh: the booted Wine prefixes)
#
# The guest has one processor per core this run may use (nproc; VM_CPUS sets another number) and
# memory to match (guest_memory).
#
# The initramfs is the root file system as an uncompressed newc cpio (which the emulated kernel
# unpacks in seconds; a compressed one takes minutes), made from the root as scripts/root32.sh made
# it: what native runs left in it (Wine prefixes, temporary files) stays out. Each run appends a
# second small cpio with /init and the job. The guest's console (ttyS0) goes to console.log as it
# runs; the results (/job/out) come back through a writable shared folder (virtio 9p), and the
# job's exit code over a second serial port (ttyS1), which carries the results too, as base64, where
# that folder did not mount. The kernel's virtio and 9p modules come with the image, for the shared
# folders: a serial port carries some 30 KB/s under emulation (a minute for one run's window
# captures), and loses what a guest busy with its job does not read in time.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vm=$root/build/vm

say() { echo "vm: $*" >&2; }

# The guest's processors: one per core this run may use (nproc), each a host thread of its own
# under MTTCG; VM_CPUS sets another number.
cpus=${VM_CPUS:-$(nproc)}

# The guest's memory in MiB, for CPUS processors. Its root file system lives in memory (the
# initramfs, 1.2 GB unpacked, and the 1.1 GB cpio it came from until the kernel frees it), and
# the job runs one display of its Wine session's pool per processor: an Xvfb, a wine server, a
# Wine desktop and the programs of one entry, with a prefix of its own (in memory too). The pool
# takes a display per 400 MB the guest has available beyond 2 GB when it starts
# (session_pool_size), and uses less: 8 GB for 8 processors left the pool 7 displays and never
# less than 3.3 GB available. So: 4 GB for the root and the session and 640 MB per processor; no
# less than 4 GB, no more than 16 GB, and no more than what the host has available (MemAvailable)
# less 4 GB for the builds that run beside the guest. qemu takes the memory as the guest touches
# it, not at once.
guest_memory() {
  local cpus=$1 want available cap
  want=$((4096 + 640 * cpus))
  available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  cap=$((available - 4096))
  ((cap < 16384)) || cap=16384
  ((want < cap)) || want=$cap
  ((want > 4096)) || want=4096
  echo "$want"
}

# The kernel package that linux-image-amd64 stands for (IA32_EMULATION=y in Debian's builds).
kernel_package() {
  apt-cache show --no-all-versions linux-image-amd64 | sed -n 's/^Depends: \(linux-image-[^ ,]*\).*/\1/p' | head -n 1
}

# What the cached image is made of: when this changes, it is made anew. (The guest's /init is
# written at every run, so a change there costs nothing.) Raise the layout number when build_image
# changes what it makes.
image_recipe() {
  printf '%s\n' "layout: 6" "root: $(cat "$root/build/root32/recipe")" "kernel: $(kernel_package)"
}

# The kernel modules of a shared folder (virtio 9p), each after those it needs.
share_modules=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio netfs fscache 9p)

build_image() {
  local recipe=$1 kernel new=$vm/image.new root32
  kernel=$(kernel_package)
  [[ -n $kernel ]] || { say "no linux-image-amd64 in the package lists (apt-get update?)"; return 1; }
  rm -rf "$new" "$vm/kernel"
  mkdir -p "$vm/kernel" "$new"
  say "kernel $kernel"
  (cd "$vm/kernel" && apt-get download -q -o APT::Sandbox::User=root "$kernel" >/dev/null && dpkg-deb -x ./*.deb unpacked)
  cp "$vm/kernel"/unpacked/boot/vmlinuz-* "$new/vmlinuz"
  # The modules of the shared folder, in the order they load (Debian's kernel has them as modules).
  local module
  mkdir -p "$new/modules"
  for module in "${share_modules[@]}"; do
    cp "$(find "$vm/kernel/unpacked/lib/modules" -name "$module.ko" | head -n 1)" "$new/modules/" ||
      { say "no module $module in $kernel"; return 1; }
  done
  root32=$("$root/scripts/root32.sh" path)
  # The root as made: no Wine prefix, temporary file or mount point of a native run.
  (cd "$root32" && find . \( -path './tmp/*' -o -path './root/*' -o -path './home/*/wineprefix-*' -o -path ".${root}/*" \) \
      -prune -o -print0 | LC_ALL=C sort -z | cpio --null --quiet -o -H newc) >"$new/rootfs.cpio"
  printf '%s' "$recipe" >"$new/recipe"
  rm -rf "$vm/kernel" "$vm/image"
  mv "$new" "$vm/image"
  say "image: $(du -sh "$vm/image/rootfs.cpio" | cut -f1) root file system"
}

ensure_image() {
  # Two jobs may boot at once (the smoke job beside the suites): one makes the image, the other
  # waits for it.
  mkdir -p "$vm"
  local lock code=0
  exec {lock}>"$vm/image.lock"
  flock "$lock"
  make_image_if_needed || code=$?
  exec {lock}>&-
  return "$code"
}

# The images this machine has made, one per recipe, for the next clone of the repository: the root's
# cpio takes a minute beside the builds, and the guest boots only once it is there. The tree's image
# and the kept one share their files (hard links; a copy across file systems): a run only reads
# them, and a new image replaces the tree's folder whole. PRIVACY_VM_IMAGE_CACHE=none makes every
# image anew.
image_cache=${PRIVACY_VM_IMAGE_CACHE:-/var/cache/privacy-switch/vm-image}

image_is() { [[ -f $1/rootfs.cpio && -f $1/vmlinuz && "$(cat "$1/recipe" 2>/dev/null)" == "$2" ]]; }

# link_or_copy FROM TO: TO as a folder of FROM's files, hard-linked where both lie on one file system.
link_or_copy() {
  rm -rf "$2"
  cp -al "$1" "$2" 2>/dev/null || { rm -rf "$2"; cp -a "$1" "$2"; }
}

make_image_if_needed() {
  "$root/scripts/root32.sh" image
  local recipe entry
  recipe=$(image_recipe)
  image_is "$vm/image" "$recipe" && return 0
  entry=$image_cache/$(printf '%s' "$recipe" | sha256sum | cut -c1-16)
  if [[ $image_cache != none ]] && image_is "$entry" "$recipe" && link_or_copy "$entry" "$vm/image.new"; then
    rm -rf "$vm/image" && mv "$vm/image.new" "$vm/image"
    say "image from $entry"
    return 0
  fi
  local start=$SECONDS
  build_image "$recipe"
  say "image built in $((SECONDS - start)) s"
  keep_image "$entry"
}

# keep_image ENTRY: the tree's new image as ENTRY, in one rename, in place of the images of other
# recipes; a cache that cannot be written costs the next run only the time.
keep_image() {
  [[ $image_cache != none ]] || return 0
  local lock
  mkdir -p "$image_cache" && exec {lock}>"$image_cache/lock" || return 0
  flock "$lock"
  if link_or_copy "$vm/image" "$1.new" && rm -rf "$1" && mv "$1.new" "$1"; then
    find "$image_cache" -mindepth 1 -maxdepth 1 -type d ! -path "$1" -exec rm -rf {} +
  else
    rm -rf "$1.new"
    say "could not keep the image in $image_cache (the next tree makes its own)"
  fi
  exec {lock}>&-
}

# The guest's first process: mounts what Wine and X need, runs the job with its output on the
# console, sends /job/out back (through the results folder, else over ttyS1) and powers off.
write_init() {
  cat >"$1" <<'INIT'
#!/bin/bash
b=/bin/busybox
$b mount -t proc proc /proc
$b mount -t sysfs sysfs /sys
$b mount -t devtmpfs devtmpfs /dev
$b mkdir -p /dev/shm /dev/pts
$b mount -t tmpfs tmpfs /dev/shm
$b mount -t devpts devpts /dev/pts
# What udev would make: the process substitutions of bash need /dev/fd.
$b ln -s /proc/self/fd /dev/fd
$b ln -s /proc/self/fd/0 /dev/stdin
$b ln -s /proc/self/fd/1 /dev/stdout
$b ln -s /proc/self/fd/2 /dev/stderr
# /tmp stays the initramfs's own (memory already): the job's repository may lie under it.
$b chmod 1777 /tmp
# The initramfs is a tmpfs that may fill half the memory only: the root, the Wine prefixes and the
# job's files outgrow that in a small guest ("No space left on device" as Wine saves a registry).
$b mount -o remount,size=90% / || echo "guest: the root file system keeps its size"
$b ip link set lo up
$b hostname guest
exec </dev/null >/dev/ttyS0 2>&1
# The folders this machine shares, when the job has them: the one it reads, the one it keeps.
if [[ -d /job/modules ]]; then
  for module in $(cat /job/modules/order); do $b insmod "/job/modules/$module.ko" || echo "guest: no module $module"; done
fi
if [[ -f /job/share ]]; then
  $b rm /job/share && $b mkdir /job/share &&
    $b mount -t 9p -o trans=virtio,version=9p2000.L,ro share /job/share || echo "guest: the shared folder did not mount"
fi
if [[ -f /job/cache ]]; then
  $b rm /job/cache && $b mkdir /job/cache &&
    $b mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 cache /job/cache || echo "guest: the cache folder did not mount"
fi
results_folder=
$b rm -f /job/results && $b mkdir /job/results &&
  $b mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 results /job/results && results_folder=/job/results ||
  echo "guest: the results folder did not mount: the results go over the serial port"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb
echo "guest: up after $(cut -d' ' -f1 /proc/uptime) s, $(nproc) CPUs, $(awk '/^MemTotal:/ { print int($2 / 1024) }' /proc/meminfo) MiB," \
  "clock $(cat /sys/devices/system/clocksource/clocksource0/current_clocksource)"
# The least memory the guest had available while the job ran, for sizing it.
(least=999999999; while :; do
  now=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  ((now >= least)) || { least=$now; echo "$least" >/job/least-available; }
  $b sleep 5
done) &
mkdir -p /job/out
cd "$(cat /job/repository)"
mapfile -t arguments </job/arguments
bash /job/job.sh "${arguments[@]}" 2>&1 | tee /job/out/job.log
code=${PIPESTATUS[0]}
echo "guest: job ended with exit code $code after $(cut -d' ' -f1 /proc/uptime) s; least memory available $(cat /job/least-available) MiB"
$b stty -F /dev/ttyS1 raw -echo
# Through the results folder in a moment; over the serial port (some 30 KB/s under emulation: a
# minute for a run's window captures) only where that folder is missing.
if [[ -n $results_folder ]] && cp -r /job/out/. "$results_folder/"; then
  { echo "RESULTS-BEGIN $code"; echo "RESULTS-IN-FOLDER"; echo "RESULTS-END"; } >/dev/ttyS1
else
  { echo "RESULTS-BEGIN $code"; tar -C /job/out -czf - . | base64 -w 76; echo "RESULTS-END"; } >/dev/ttyS1
fi
$b sync
$b poweroff -f
INIT
  chmod 755 "$1"
}

run_job() {
  local out=$vm/results timeout=1800 share='' cache=''
  while [[ $# -gt 0 ]]; do
    case $1 in
      --out) out=$2; shift 2 ;;
      --timeout) timeout=$2; shift 2 ;;
      --share) share=$2; shift 2 ;;
      --cache) cache=$2; shift 2 ;;
      *) break ;;
    esac
  done
  [[ $# -ge 1 ]] || { echo "usage: $0 run [--out DIR] [--timeout S] [--share DIR] [--cache DIR] SCRIPT [PATH...] [-- ARGUMENT...]" >&2; return 64; }
  local script=$1
  shift
  ensure_image

  local work
  work=$(mktemp -d "$vm/run.XXXXXX")
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$work/stage/job"
  write_init "$work/stage/init"
  cp "$script" "$work/stage/job/job.sh"
  local path paths=()
  while [[ $# -gt 0 && $1 != -- ]]; do paths+=("$1"); shift; done
  [[ ${1:-} == -- ]] && shift
  printf '%s\n' "$@" >"$work/stage/job/arguments"
  printf '%s\n' "$root" >"$work/stage/job/repository"
  [[ -z $share ]] || touch "$work/stage/job/share"
  [[ -z $cache ]] || touch "$work/stage/job/cache"
  touch "$work/stage/job/results"
  cp -r "$vm/image/modules" "$work/stage/job/modules"
  printf '%s\n' "${share_modules[@]}" >"$work/stage/job/modules/order"
  mkdir -p "$work/stage$root"
  for path in "${paths[@]}"; do
    [[ -e $root/$path ]] || { say "no $path to hand to the guest"; return 1; }
    mkdir -p "$work/stage$root/$(dirname "$path")"
    cp -a "$root/$path" "$work/stage$root/$path"
  done
  (cd "$work/stage" && find . -print0 | LC_ALL=C sort -z | cpio --null --quiet -o -H newc) >"$work/job.cpio"
  cat "$vm/image/rootfs.cpio" "$work/job.cpio" >"$work/initrd"

  rm -rf "$out"
  mkdir -p "$out"
  local memory serials=(-serial "file:$out/console.log" -serial "file:$work/results.txt")
  memory=$(guest_memory "$cpus")
  mkdir -p "$work/results"
  local shared=(-virtfs "local,path=$work/results,mount_tag=results,security_model=none")
  [[ -z $share ]] || shared+=(-virtfs "local,path=$share,mount_tag=share,security_model=none,readonly=on")
  [[ -z $cache ]] || shared+=(-virtfs "local,path=$cache,mount_tag=cache,security_model=none")
  local start=$SECONDS code=0
  say "booting $cpus processors, $memory MiB (console: $out/console.log, time-out ${timeout} s)"
  # TCG with one host thread per virtual processor; qemu64, since Wine's 32-bit code met a kernel
  # oops at an iret under TCG with -cpu max. With more than one, the guest's kernel finds the
  # emulated processors' time-stamp counters out of step by a little and falls back to the HPET,
  # whose every read (each clock_gettime: Wine reads the clock all the time) is an emulated device
  # access under qemu's global lock, one at a time for all the processors; the counters come from
  # the host's own clock, so tsc=reliable keeps them.
  timeout --kill-after=10 "$timeout" qemu-system-x86_64 -accel "tcg,thread=multi" -cpu qemu64 -smp "$cpus" -m "$memory" \
    -no-reboot -nodefaults -display none \
    -kernel "$vm/image/vmlinuz" -initrd "$work/initrd" \
    -append "console=ttyS0 quiet panic=-1 rdinit=/init tsc=reliable" \
    "${serials[@]}" "${shared[@]}" </dev/null || code=$?
  local elapsed=$((SECONDS - start))
  if ((code == 124 || code == 137)); then
    say "TIME-OUT: the VM was ended after $timeout s; the job had not finished. Last console lines:"
    tail -n 30 "$out/console.log" >&2
    return 124
  fi
  if ((code != 0)); then
    say "qemu failed with exit code $code after $elapsed s"
    tail -n 30 "$out/console.log" >&2
    return 1
  fi
  if ! grep -q '^RESULTS-END' "$work/results.txt"; then
    say "the guest powered off without its results after $elapsed s. Last console lines:"
    tail -n 30 "$out/console.log" >&2
    return 1
  fi
  local guest_code
  guest_code=$(sed -n 's/^RESULTS-BEGIN \([0-9]*\).*/\1/p' "$work/results.txt")
  if grep -q '^RESULTS-IN-FOLDER' "$work/results.txt"; then
    cp -r "$work/results/." "$out/"
  else
    sed -n '/^RESULTS-BEGIN/,/^RESULTS-END/{/^RESULTS-/d;p}' "$work/results.txt" | tr -d '\r' | base64 -d | tar -C "$out" -xzf -
  fi
  # Window captures come back as X window dumps; PNGs where ImageMagick is at hand.
  if command -v convert >/dev/null; then
    local dump
    for dump in "$out"/*.xwd; do
      [[ -e $dump ]] && convert "xwd:$dump" "${dump%.xwd}.png" 2>/dev/null && rm -f "$dump"
    done
  fi
  # The job's own output, for whoever runs this to read or collect.
  tr -d '\r' <"$out/job.log"
  say "the job ended with exit code $guest_code; VM wall time $elapsed s; results in $out"
  return "$guest_code"
}

case ${1:-} in
  image) ensure_image ;;
  run) shift; run_job "$@" ;;
  *) echo "usage: $0 image | run [--out DIR] [--timeout S] [--share DIR] SCRIPT [PATH...] [-- ARGUMENT...]" >&2; exit 64 ;;
esac
