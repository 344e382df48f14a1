# Starting and stopping the game's own backend (corvantel-rooms and corvantel-web), for
# scripts/play, scripts/serve and scripts/backend-picture. Source it; it defines functions only.
#
#   backend_start_rooms BIN_DIR ARGS...   sets ROOMS_PID, ROOMS_WS_URL, ROOMS_LIST_URL
#   backend_start_web BIN_DIR DB ARGS...  sets WEB_PID, WEB_URL
#   backend_stop                          stops what was started, each by its process id
#
# The servers print where they listen on their first line; their output goes to
# $BACKEND_LOG_DIR (a fresh temporary folder unless set).

BACKEND_PIDS=()

backend_log_dir() {
  if [[ -z ${BACKEND_LOG_DIR:-} ]]; then
    BACKEND_LOG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/corvantel-backend.XXXXXX")
  fi
  mkdir -p "$BACKEND_LOG_DIR"
}

# backend_wait_line PID LOG: the server's first line, once it is whole (up to 20 s).
backend_wait_line() {
  local pid=$1 log=$2 line=""
  for _ in $(seq 200); do
    if [[ -s $log ]] && line=$(head -1 "$log") && [[ $(wc -l <"$log") -ge 1 ]]; then
      echo "$line"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "backend: $(basename "$log" .log) did not start:" >&2
  cat "$log" >&2
  return 1
}

backend_start_rooms() {
  local bin=$1
  shift
  backend_log_dir
  local log="$BACKEND_LOG_DIR/rooms.log"
  "$bin/corvantel-rooms" "$@" >"$log" 2>&1 &
  ROOMS_PID=$!
  BACKEND_PIDS+=("$ROOMS_PID")
  local line
  line=$(backend_wait_line "$ROOMS_PID" "$log") || return 1
  # "corvantel-rooms listening ws://HOST:PORT/socket.io/ http://HOST:PORT/rooms"
  ROOMS_WS_URL=$(grep -o 'ws://[^ ]*' <<<"$line")
  ROOMS_LIST_URL=$(grep -o 'http://[^ ]*' <<<"$line")
  [[ -n $ROOMS_WS_URL && -n $ROOMS_LIST_URL ]] || {
    echo "backend: unexpected first line of corvantel-rooms: $line" >&2
    return 1
  }
}

backend_start_web() {
  local bin=$1 db=$2
  shift 2
  backend_log_dir
  mkdir -p "$(dirname "$db")"
  local log="$BACKEND_LOG_DIR/web.log"
  "$bin/corvantel-web" --db "$db" "$@" >"$log" 2>&1 &
  WEB_PID=$!
  BACKEND_PIDS+=("$WEB_PID")
  local line
  line=$(backend_wait_line "$WEB_PID" "$log") || return 1
  # "corvantel-web listening http://HOST:PORT"
  WEB_URL=$(grep -o 'http://[^ ]*' <<<"$line")
  [[ -n $WEB_URL ]] || {
    echo "backend: unexpected first line of corvantel-web: $line" >&2
    return 1
  }
}

backend_stop() {
  local pid
  for pid in "${BACKEND_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "${BACKEND_PIDS[@]}"; do
    # Both stop within a couple of seconds; one that does not is ended.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  BACKEND_PIDS=()
}

# The game's environment for a started backend: the redeem codes and policies, the room
# socket and the room list.
backend_export_game_env() {
  if [[ -n ${WEB_URL:-} ]]; then export CORVANTEL_WEB_URL="$WEB_URL"; fi
  if [[ -n ${ROOMS_WS_URL:-} ]]; then
    export CORVANTEL_ROOMS_URL="${ROOMS_WS_URL}?EIO=4&transport=websocket"
    export CORVANTEL_ROOMS_LIST="$ROOMS_LIST_URL"
  fi
}
