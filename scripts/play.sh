#!/usr/bin/env bash
# Builds Timber Haul and starts the game in a window, with its online services running on this machine:
# a Mosquitto broker for push messages and timberhaul-server (sign-ups, progress reports, delayed pushes,
# house ads), each on a free loopback port. The game is pointed at them through a settings file of its own
# (`timberhaul play --settings`), so a settings.json you wrote is read as usual but never changed; both
# services stop when the game exits. Arguments go to `timberhaul play`; `--no-services` as the first one
# plays without them. Installs missing Debian packages first.
#
# The services keep their data (the broker's sessions and held messages, the server's records) in
# ${TIMBERHAUL_SERVICES_DIR:-$XDG_DATA_HOME/timberhaul-services}, logs included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset default >/dev/null

if [ "${1:-}" = "--no-services" ]; then
  shift
  cmake --build --preset default -j "$jobs" --target timberhaul
  exec build/default/src/app/timberhaul play "$@"
fi
cmake --build --preset default -j "$jobs" --target timberhaul timberhaul-server

services="${TIMBERHAUL_SERVICES_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/timberhaul-services}"
mkdir -p "$services/broker" "$services/server"
run="$(mktemp -d "${TMPDIR:-/tmp}/timberhaul-play-XXXXXX")"
pids=()
stop_services() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$run"
}
trap stop_services EXIT
trap 'exit 130' INT TERM

# True when something answers on the loopback port.
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local port
  for _ in $(seq 100); do
    port=$(( 20000 + RANDOM % 40000 ))
    if ! answers "$port"; then echo "$port"; return 0; fi
  done
  echo "play: no free loopback port found" >&2
  return 1
}

# Waits until process $1 listens on port $2; false if it ended first or took over 10 s.
wait_listening() {
  for _ in $(seq 200); do
    answers "$2" && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Starts a service on a free port (a port taken between the check and the start is tried again);
# sets `port` and appends the process to `pids`. $1 names it, $2 is a function that starts it on $port.
start_service() {
  for _ in 1 2 3; do
    port=$(free_port)
    "$2" &
    local pid=$!
    if wait_listening "$pid" "$port"; then pids+=("$pid"); return 0; fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "play: $1 did not start; see the logs in $services" >&2
  return 1
}

broker_process() {
  # `user`: run as root, the broker would otherwise switch to a user that cannot write this folder.
  cat > "$run/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $services/broker/
autosave_interval 60
user $(id -un)
log_dest file $services/broker.log
CONF
  exec mosquitto -c "$run/mosquitto.conf"
}
start_service "the broker (mosquitto)" broker_process
broker_port=$port

server_process() {
  exec build/default/src/server/timberhaul-server --port "$port" --broker "mqtt://127.0.0.1:$broker_port" \
    --data "$services/server" >>"$services/server.log" 2>&1
}
start_service "timberhaul-server" server_process
server_port=$port

cat > "$run/settings.json" <<JSON
{
  "registrationBaseUrl": "http://127.0.0.1:$server_port",
  "notificationServerUrl": "http://127.0.0.1:$server_port",
  "adServerUrl": "http://127.0.0.1:$server_port/ads/vast",
  "pushBrokerUrl": "mqtt://127.0.0.1:$broker_port"
}
JSON
echo "play: broker on mqtt://127.0.0.1:$broker_port, timberhaul-server on http://127.0.0.1:$server_port" \
     "(records and logs in $services)" >&2
status=0
build/default/src/app/timberhaul play --settings "$run/settings.json" "$@" || status=$?
exit "$status"
