#!/usr/bin/env bash
# Installs the Debian 12 packages the builds and tests need, and only those still missing.
set -euo pipefail

packages=(
  cmake make g++ git
  g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine64            # runs the 64-bit Windows build; wine32 cannot run on this kernel and is not wanted
  xvfb xdotool x11-utils x11-apps   # x11-apps: xwd, the window captures of the end-to-end tests
  googletest
  libinih-dev       # the INI parser the settings benchmark (scripts/bench.sh) is measured against
  clang libclang-rt-14-dev   # libFuzzer and the sanitizers for the fuzz preset; the second compiler (scripts/compilers.sh)
  shellcheck        # scripts/shellcheck.sh
  clang-format-14   # scripts/format.sh: the style of the C++ files
  clang-tidy-14     # scripts/tidy.sh: the static checks of the program and its tools
  zip unzip
  osslsigncode openssl   # Authenticode signing of the packages; the tests' throw-away certificate
  gcovr             # the coverage tables and HTML report of scripts/coverage.sh
  nsis              # makensis and its x86-unicode stubs: the per-user installers
  python3-jsonschema python3-yaml   # the winget and Scoop manifests checked against their schemas
  python3           # generates the hostile and over-the-limit files of the end-to-end tests
  imagemagick librsvg2-bin   # the screenshots (scripts/screenshots.sh) and the artwork (ui/art/render.sh)
  qemu-system-x86 mmdebstrap cpio   # the 32-bit VM that runs the PE32 under wine32 (scripts/vm.sh)
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
