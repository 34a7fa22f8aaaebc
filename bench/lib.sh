# Shared steps of the benchmark scripts that drive the test build; sourced from the repository root.

# bench_build TARGET...: installs what is missing, then configures the test build and builds the
# given targets into build-test/ quietly.
bench_build() {
  bash scripts/install-deps.sh
  export ORVANE_BUILD_DIR=build-test
  cmake --preset test >/dev/null
  cmake --build --preset test -j 3 --target "$@" >/dev/null
}

# bench_services NAME VARIABLE...: starts the test services (X server, window manager, session bus,
# recording notification service, HTTP server) for the rest of the script, stopped when it exits,
# unless every named variable is set already (started inside them).
bench_services() {
  local name=$1 variable
  shift
  for variable in "$@"; do
    if [ -z "${!variable:-}" ]; then
      bench_state=$(mktemp -d "/tmp/orvane-$name-XXXXXX")
      trap 'bash scripts/test-services.sh stop "$bench_state"; rm -rf "$bench_state"' EXIT
      local services
      services=$(bash scripts/test-services.sh start "$bench_state")
      eval "$services"
      return
    fi
  done
}
