# Installs the Debian packages the project needs, only those missing.
# Sourced by ./run and ./test; "$@" are extra package groups: "test".
zorbena_packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev libpng-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev libsdl2-ttf-dev libx11-dev libxi-dev libxext-dev libwayland-dev
  fonts-ipafont-gothic
  libdecor-0-plugin-1-cairo
)
zorbena_test_packages=(
  xvfb xdotool x11-utils x11-xserver-utils x11-apps sox clang libclang-rt-14-dev python3 time libxdamage-dev
  dbus-daemon python3-jeepney
  clang-tidy-14 clang-format-14
  desktop-file-utils appstream man-db
  debhelper dpkg-dev lintian
  openbox pulseaudio pulseaudio-utils weston
  emscripten chromium brotli
)

zorbena_install() {
  local wanted=("${zorbena_packages[@]}")
  if [[ " $* " == *" test "* ]]; then
    wanted+=("${zorbena_test_packages[@]}")
  fi
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# ZORBENA_JOBS caps the parallel jobs on a shared machine.
zorbena_jobs() { echo "${ZORBENA_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }
