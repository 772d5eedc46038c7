# The two commands: `make run` sets up, builds and runs Vemo in the current
# directory; `make test` sets up, builds with the sanitizers (and the
# release build for the real-terminal tests) and runs every test.
# `make package` builds the release .deb and checks it.
.PHONY: run test setup bench package clean

run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	./build/release/vemo

# The release build is the one the real-terminal tests (tests/terminals) run.
test: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	ctest --preset debug

# The old .deb goes first so that the check below sees only the new one.
package: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	rm -f build/release/vemo_*.deb
	cmake --build --preset release --target package
	tools/check_package.sh build/release/vemo_*.deb

setup:
	@tools/setup.sh

bench: setup
	cmake --preset release >/dev/null
	cmake --build --preset release
	@if [ -x bench/run.sh ]; then bench/run.sh; fi

clean:
	rm -rf build
