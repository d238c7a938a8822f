#!/usr/bin/env bash
# scripts/with-displays on Ctrl+C: it ends by SIGINT itself, so that a script running it in a loop
# stops as well (bash goes on after a child that only exits with 130), and leaves no display or
# folder behind. On SIGTERM it ends with status 143, the status of a terminated command, not that
# of Ctrl+C, and leaves nothing behind either. Needs setsid, Xvfb and xauth.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/mup-with-displays-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# A program that notes its launch, then signals as $SIGNAL_HOW says:
#   interrupt-group   SIGINT to its whole process group, as the terminal does on Ctrl+C
#   terminate-group   SIGTERM to its whole process group, as a time limit or a session's end does
#   terminate-parent  SIGTERM to scripts/with-displays alone, then a normal end
cat >"$work/program" <<'PROGRAM'
#!/usr/bin/env bash
echo launch >>"$LAUNCHES"
group="$(cut -d ' ' -f 5 /proc/$$/stat)"
case "$SIGNAL_HOW" in
    interrupt-group) kill -INT -- "-$group"; sleep 1 ;;
    terminate-group) kill -TERM -- "-$group"; sleep 1 ;;
    terminate-parent) kill -TERM "$PPID" ;;
esac
PROGRAM
chmod +x "$work/program"

# Runs the given command in a session of its own, so that the signal reaches nothing of the
# caller's, with a temporary folder of its own ($work/tmp); its output goes to $work/out and its
# status to $status.
run() { # <how> <command> [argument...]
    local how="$1"
    shift
    rm -rf "$work/tmp" "$work/launches"
    mkdir -p "$work/tmp"
    status=0
    setsid -w env LAUNCHES="$work/launches" TMPDIR="$work/tmp" MUP_DISPLAYS=1 SIGNAL_HOW="$how" "$@" \
        >"$work/out" 2>&1 || status=$?
}

# Three runs in a loop of a non-interactive script: Ctrl+C ends the loop.
run interrupt-group bash -c 'for run in 1 2 3; do "$1" "$2"; done' loop "$root/scripts/with-displays" "$work/program"
launched="$(wc -l <"$work/launches")"
[ "$launched" -eq 1 ] || fail "the loop went on after Ctrl+C: $launched launches"
[ -z "$(ls -A "$work/tmp")" ] || fail "Ctrl+C: left $(ls "$work/tmp") behind"

for how in terminate-group terminate-parent; do
    run "$how" "$root/scripts/with-displays" "$work/program"
    [ "$status" -eq 143 ] || fail "SIGTERM ($how): status $status"
    [ -z "$(ls -A "$work/tmp")" ] || fail "SIGTERM ($how): left $(ls "$work/tmp") behind"
done

if [ "$failures" -ne 0 ]; then
    echo "--- the last run's output:" >&2
    cat "$work/out" >&2
    exit 1
fi
echo "with-displays: all cases passed"
