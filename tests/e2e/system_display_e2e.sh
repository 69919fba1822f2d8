#!/usr/bin/env bash
# The real QELMOR, offscreen, on the simulated laptop + companion + portrait
# desk: qelmor-sim plugs, unplugs, sets the companion's top-screen rotation
# and switches the topology while it runs; the app's log (its console copy) must
# show each change noticed and acted on. (That it happens within one 3 s
# check is asserted on virtual time by the controller tests; the deadlines
# here leave room for a slow machine.)
#
# usage: system_display_e2e.sh <QELMOR> <qelmor-sim> <output folder>
set -euo pipefail

qelmor=$1
control=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
log="$out/qelmor.log"
app_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
export QELMOR_SIM_SCENARIO=laptop+companion+portrait
export QELMOR_SIM_SOCKET="$XDG_RUNTIME_DIR/qelmor-sim.sock"
# Qt's software renderer keeps caches until exit.
export LSAN_OPTIONS="${LSAN_OPTIONS:-detect_leaks=0}"

"$qelmor" >"$log" 2>&1 &
app_pid=$!

# Waits until the log holds `text` (a fixed string) `count` times, for up to
# `seconds`; the app checks the displays every 3 s.
expect_line() {
  local text=$1 count=${2:-1} seconds=${3:-10}
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ "$(grep -cF -- "$text" "$log" || true)" -ge "$count" ]; then
      echo "ok: $text"
      return 0
    fi
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "QELMOR ended early; its output:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "missing after ${seconds}s: $text (wanted $count)" >&2
  cat "$log" >&2
  exit 1
}
changes() { grep -cF "检测到显示器配置变化" "$log" || true; }

expect_line "QELMOR: first frame ready" 1 30
expect_line "loadDisplayInfo: [DisplayInfo(" 1 20
# The portrait panel arrives in landscape and is turned to 90 at once.
expect_line "强制旋转副屏" 1 10
expect_line "到 90° 成功" 1 10
cp "$TMPDIR/qelmor-first-frame.png" "$out/first-frame.png" 2>/dev/null || true

before=$(changes)
"$control" unplug XXX0003 >/dev/null
expect_line "检测到显示器配置变化" $((before + 1)) 12

# The companion's VCP 0xAA is its top-screen rotation setting, not an
# orientation: "off" (2) leaves Windows as it is, check after check.
"$control" vcp GWD4140 0xAA 2 >/dev/null
sleep 6.5
if grep -qF "Windows DDC/CI旋转同步成功" "$log"; then
  echo "the companion's top-screen setting turned Windows:" >&2
  cat "$log" >&2
  exit 1
fi
"$control" show >"$out/world-after-top-setting.txt"
grep -Eq "GWD4140 DISPLAY[0-9]+ [0-9x@]+ at [0-9,-]+ rotation 0 " "$out/world-after-top-setting.txt"
echo "ok: the companion's top-screen setting left Windows at 0°"

before=$(changes)
# Plugged back, the panel keeps the orientation Windows stored for it.
"$control" plug XXX0003 >/dev/null
expect_line "检测到显示器配置变化" $((before + 1)) 12

before=$(changes)
"$control" topology clone >/dev/null
expect_line "检测到显示器配置变化" $((before + 1)) 12
expect_line "复制模式下旋转指定副屏到 90° 成功" 1 10

echo "system display end-to-end: all changes followed"
