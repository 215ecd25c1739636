# Sourced by scripts/run and scripts/screens. Every server they start takes what the system
# gives it (a port, a display number) and says which, so runs side by side never race for one.

# Starts build/bin/tolvan-devserver on a port the system chooses (--port 0) and reads the port
# it prints.
#
#   start_devserver <log file> [devserver arguments…]
#
# Sets devserver_pid and devserver_port; returns non-zero (after printing the log) when the
# server exits or does not say where it listens within 10 s.
start_devserver() {
  local log=$1
  shift
  build/bin/tolvan-devserver --port 0 "$@" >"$log" 2>&1 &
  devserver_pid=$!
  devserver_port=""
  local _
  for _ in $(seq 1 100); do
    devserver_port=$(sed -n 's/^tolvan-devserver listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
    [ -n "$devserver_port" ] && return 0
    if ! kill -0 "$devserver_pid" 2>/dev/null; then
      cat "$log" >&2
      echo "tolvan-devserver did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  cat "$log" >&2
  echo "tolvan-devserver did not say where it listens" >&2
  kill "$devserver_pid" 2>/dev/null
  return 1
}

# A device token of the demo user (the invitation of devserver/README.md) from the server
# at $1; empty when the claim fails.
demo_token() {
  curl -s -X POST -H 'Content-Type: application/json' -d '{"kind":"desktop"}' \
    "$1/api/invite/DEMO-2026/claim" | sed -n 's/.*"token" *: *"\([^"]*\)".*/\1/p'
}

# Runs a command under an Xvfb of its own, on a display number the server picks and reports
# once it is ready (-displayfd): DISPLAY is set for the command. Gives the command's exit code.
#
#   with_xvfb <width>x<height>x<depth> command [arguments…]
with_xvfb() {
  local screen=$1
  shift
  local numero_file numero="" xpid _
  numero_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numero_file" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 200); do
    numero=$(head -n1 "$numero_file")
    [ -n "$numero" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numero_file"
  if [ -z "$numero" ]; then
    kill "$xpid" 2>/dev/null
    echo "Xvfb did not start" >&2
    return 1
  fi
  local status=0
  DISPLAY=":$numero" "$@" || status=$?
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  return $status
}

# cmake, one at a time per build folder: scripts that run side by side (two scripts/screens,
# scripts/run beside them) configure and build the same folder in turn.
cmake_locked() {
  mkdir -p build
  flock build/.cmake.lock cmake "$@"
}
