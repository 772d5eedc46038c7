# The two commands: `make run` sets up, builds and runs Vemo in the current
# directory; `make test` sets up, builds with the sanitizers and runs every
# test.
.PHONY: run test setup bench clean

run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	./build/release/vemo

test: setup
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	ctest --preset debug

setup:
	@tools/setup.sh

bench: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	@if [ -x bench/run.sh ]; then bench/run.sh; fi

clean:
	rm -rf build
