# Shared by the stand-ins, which read it from beside their own copy: records the call and lets a
# test make a call fail.
#
# Every call appends its arguments, one a line, and a line "--" to calls.log.
# fail.NAME beside the copy makes the call NAME fail as the word in it says:
#   automation     "-1743" on standard error, status 1
#   accessibility  "-1719" on standard error, status 1
#   error          "Error" on standard output, status 0
#   status         a message on standard error, status 1
#   status-stdout  the message on standard output, status 1
#   hang           never returns
for argument in "$@"; do
  printf '%s\n' "$argument" >> "$here/calls.log"
done
printf -- '--\n' >> "$here/calls.log"

fail_if_asked() {
  [ -f "$here/fail.$1" ] || return 0
  case $(cat "$here/fail.$1") in
    automation) echo "execution error: Not authorized to send Apple events to System Events. (-1743)" >&2; exit 1 ;;
    accessibility) echo "execution error: System Events got an error: osascript is not allowed assistive access. (-1719)" >&2; exit 1 ;;
    error) echo "Error: $1 could not be done."; exit 0 ;;
    status) echo "$(basename "$0"): $1 failed." >&2; exit 1 ;;
    status-stdout) echo "$(basename "$0"): $1 failed."; exit 1 ;;
    hang) exec sleep 3600 ;;
  esac
}
