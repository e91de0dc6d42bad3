# Sourced by the scripts that run tests: starting a server in the background
# and reading the line it prints once it is ready.

# start_server FILE COMMAND...
# Starts COMMAND in the background with its standard output going to FILE
# (and its standard error to FILE.log), then waits for its first whole line:
# sets SERVER_LINE to that line and SERVER_PID to the process. Fails (status
# 1, with what the server said) when it ends or prints nothing within 30 s.
start_server() {
  local file=$1
  shift
  : >"$file"
  "$@" >"$file" 2>"$file.log" &
  SERVER_PID=$!
  local waited=0
  # read fails until the line is whole.
  until IFS= read -r SERVER_LINE <"$file"; do
    if ! kill -0 "$SERVER_PID" 2>/dev/null || ((waited >= 600)); then
      echo "$1 did not start:" >&2
      cat "$file.log" >&2
      kill "$SERVER_PID" 2>/dev/null
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
}

# stop_servers PID...: ends them and waits, so their time counts as ours.
stop_servers() {
  (($#)) || return 0
  kill "$@" 2>/dev/null
  wait "$@" 2>/dev/null
  return 0
}
