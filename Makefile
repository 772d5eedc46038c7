# `make run` sets up, builds and runs Vemo in the current directory;
# `make test` sets up, builds with the sanitizers (and the release build for
# the real-terminal tests) and runs every test; `make package` builds the
# release .deb and checks it; `make bench` builds and runs the benchmarks.
# Each installs only what it needs: see tools/setup.sh --list PROFILE.
.PHONY: run test setup bench package clean

# Only the program: no tests, no benchmarks, no fuzzers.
run:
	@tools/setup.sh run
	cmake --preset release >/dev/null
	cmake --build --preset release --target vemo
	./build/release/vemo

# The release build is the one the real-terminal tests (tests/terminals) run.
test:
	@tools/setup.sh test
	cmake --preset release >/dev/null
	cmake --build --preset release --target vemo
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	ctest --preset debug

# The old .deb goes first so that the check below sees only the new one.
package:
	@tools/setup.sh package
	cmake --preset release >/dev/null
	cmake --build --preset release
	rm -f build/release/vemo_*.deb
	cmake --build --preset release --target package
	tools/check_package.sh build/release/vemo_*.deb

# Everything a developer uses: the test profile.
setup:
	@tools/setup.sh test

bench:
	@tools/setup.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	@if [ -x bench/run.sh ]; then bench/run.sh; fi

clean:
	rm -rf build
