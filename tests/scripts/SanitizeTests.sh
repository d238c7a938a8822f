#!/usr/bin/env bash
# scripts/sanitize against stand-ins: a copy of the scripts in a folder of their own (so the builds it
# makes are not this checkout's build-asan/ and build-tsan/), with a cmake that builds nothing and a
# ctest that runs no test. What is checked is that an interrupt, during a build or during the tests,
# ends the whole run: the ThreadSanitizer build never starts after the AddressSanitizer one is
# interrupted; and that a build whose configure fails is reported failed, never clean. Needs setsid,
# Xvfb and xauth.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/mup-sanitize-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

mkdir -p "$work/checkout/scripts" "$work/bin"
cp "$root/scripts/sanitize" "$root/scripts/with-displays" "$work/checkout/scripts/"

# Each stand-in adds a line to $work/calls ("cmake <build folder>", "build <build folder>", "ctest
# <folder>"). The configure of the build folder named by $FAIL_CONFIGURE fails, after making the
# folder as cmake does. The one named by $INTERRUPT_AT ("build" or "ctest") is interrupted as
# $INTERRUPT_HOW says:
#   group   Ctrl+C as the terminal sends it: SIGINT to the whole process group, which the stand-in
#           handles as ninja and ctest do, ending with a status of its own
#   script  SIGINT to scripts/sanitize alone (the group's leader), then a normal end
#   self    the stand-in ends by SIGINT, no other process signalled
interrupt() {
    local group
    group="$(cut -d ' ' -f 5 /proc/$$/stat)"
    case "$INTERRUPT_HOW" in
        group)
            trap 'exit 2' INT
            kill -INT -- "-$group"
            sleep 1
            ;;
        script) kill -INT "$group" ;;
        self) kill -INT $$ ;;
    esac
}
export -f interrupt

cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
if [ "$1" = --build ]; then
    echo "build $2" >>"$CALLS"
    [ "$INTERRUPT_AT" != build ] || interrupt
    exit 0
fi
while [ $# -gt 0 ]; do
    if [ "$1" = -B ]; then
        mkdir -p "$2"
        echo "cmake $2" >>"$CALLS"
        [ "$2" != "$FAIL_CONFIGURE" ] || exit 1
    fi
    shift
done
exit 0
CMAKE
cat >"$work/bin/ctest" <<'CTEST'
#!/usr/bin/env bash
echo "ctest $PWD" >>"$CALLS"
[ "$INTERRUPT_AT" != ctest ] || interrupt
echo "100% tests passed, 0 tests failed out of 1"
exit 0
CTEST
chmod +x "$work/bin/cmake" "$work/bin/ctest"

# Runs the copy of scripts/sanitize (both builds) in a session of its own, so that a signal to its
# process group reaches nothing of the caller's, and with a temporary folder of its own
# ($work/tmp); its output goes to $work/out and its status to $status.
sanitize() { # <where> <how> [build folder whose configure fails]
    rm -rf "$work/checkout/build-asan" "$work/checkout/build-tsan" "$work/tmp" "$work/calls"
    mkdir -p "$work/tmp"
    status=0
    setsid -w env -u DISPLAY PATH="$work/bin:$PATH" TMPDIR="$work/tmp" MUP_JOBS=1 CALLS="$work/calls" \
        INTERRUPT_AT="$1" INTERRUPT_HOW="$2" FAIL_CONFIGURE="${3:-}" "$work/checkout/scripts/sanitize" >"$work/out" 2>&1 ||
        status=$?
}

for at in build ctest; do
    for how in group script self; do
        sanitize "$at" "$how"
        [ "$status" -eq 130 ] || fail "interrupt during $at ($how): status $status"
        grep -q "build-tsan" "$work/calls" && fail "interrupt during $at ($how): the ThreadSanitizer build started"
        [ "$at" = build ] && grep -q "^ctest" "$work/calls" && fail "interrupt during the build ($how): the tests ran"
        [ -z "$(ls -A "$work/tmp")" ] || fail "interrupt during $at ($how): left $(ls "$work/tmp") behind"
    done
done

# A configure that fails fails that build: nothing of it is built or tested, and the other build
# still runs.
for kind in asan tsan; do
    other=tsan
    [ "$kind" = tsan ] && other=asan
    sanitize "" "" "$work/checkout/build-$kind"
    [ "$status" -ne 0 ] || fail "$kind configure fails: status 0"
    grep -q "sanitize: $kind: clean" "$work/out" && fail "$kind configure fails: called clean"
    grep -q "^sanitize: $kind: configure failed" "$work/out" || fail "$kind configure fails: not told"
    grep -Eq "^(build|ctest) $work/checkout/build-$kind\$" "$work/calls" && fail "$kind configure fails: built or tested"
    grep -q "sanitize: $other: clean" "$work/out" || fail "$kind configure fails: the $other build did not run"
done

if [ "$failures" -ne 0 ]; then
    echo "--- the last run's calls and output:" >&2
    cat "$work/calls" "$work/out" >&2
    exit 1
fi
echo "sanitize: all cases passed"
