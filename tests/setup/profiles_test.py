#!/usr/bin/env python3
"""tools/setup.sh's profiles against what the build and the tests really use.

Without a scratch machine to run `make run` on, this checks the next best
thing on the machine at hand: every file that configuring and building the
release program reads (compiler, tools, headers, libraries) belongs to a
package that the run profile brings (itself or as a dependency) or that every
Debian system has; every tool the test suites call, every library the test
build found and clang's fuzzer runtime belong to the test profile.

    profiles_test.py SOURCE_DIR TEST_BUILD_DIR
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1)) if __name__ == "__main__" else ""
TEST_BUILD = os.path.abspath(sys.argv.pop(1)) if __name__ == "__main__" else ""
SETUP = os.path.join(SOURCE, "tools", "setup.sh")
# Where Debian puts programs: a tool elsewhere on this machine's PATH (under
# /usr/local, a home directory) is not what a fresh machine would find.
SYSTEM_PATH = "/usr/bin:/usr/sbin:/bin:/sbin"

# Each tool the test suites call, with one file that calls it: the table must
# name real uses, so a row for a tool no longer called fails too.
TEST_TOOLS = [
    ("tmux", "tests/e2e/tmux_harness.py"),
    ("script", "tests/print/tmux_screen.sh"),
    ("stty", "tests/e2e/tmux_harness.py"),
    ("timeout", "tests/app/second_instance_test.sh"),
    ("faketime", "tests/print/cups_print_test.sh"),
    ("cupsd", "tools/cups-private.sh"),
    ("lpstat", "tools/cups-private.sh"),
    ("lpadmin", "tests/print/cups_print_test.sh"),
    ("cupsdisable", "tests/print/cups_print_test.sh"),
    ("cupsenable", "tests/print/check_printer_test.sh"),
    ("setpriv", "tests/print/check_printer_test.sh"),
    ("lp", "tests/print/driverless_print_test.sh"),
    ("ippeveprinter", "tests/print/driverless_printers.sh"),
    ("ipptool", "tests/print/driverless_printers.sh"),
    ("dbus-daemon", "tests/print/driverless_printers.sh"),
    ("pdfinfo", "tests/print/driverless_print_test.sh"),
    ("pdftoppm", "tests/print/driverless_print_test.sh"),
    ("pdftotext", "tests/print/driverless_print_test.sh"),
    ("mkfifo", "tests/print/check_printer_test.sh"),
    ("od", "tests/print/cups_print_test.sh"),
    ("prlimit", "tests/print/file_size_limit_test.sh"),
    ("flock", "fuzz/run.sh"),
    ("clang++", "fuzz/run.sh"),
    ("python3", "tests/cli/cli_test.sh"),
    ("groff", "tests/docs/man_page_test.sh"),
    ("man", "tests/docs/man_page_test.sh"),
    ("gnome-terminal", "tests/terminals/desktop_terminals.py"),
    ("konsole", "tests/terminals/desktop_terminals.py"),
    ("dbus-daemon", "tests/terminals/desktop_terminals.py"),
    ("dbus-send", "tests/terminals/desktop_terminals.py"),
    ("foot", "tests/terminals/wayland_display.py"),
    ("sway", "tests/terminals/wayland_display.py"),
    ("swaymsg", "tests/terminals/wayland_display.py"),
    ("wtype", "tests/terminals/wayland_display.py"),
    ("grim", "tests/terminals/wayland_display.py"),
    # the layers and the console in tests/terminals
    ("screen", "tests/terminals/test_text_terminals.py"),
    ("sshd", "tests/terminals/slow_link.py"),
    ("ssh-keygen", "tests/terminals/slow_link.py"),
    ("vde_switch", "tests/terminals/slow_link.py"),
    ("wirefilter", "tests/terminals/slow_link.py"),
    ("ip", "tests/terminals/slow_link.py"),
    ("mosh-server", "tests/terminals/test_text_terminals.py"),
    ("qemu-system-x86_64", "tests/terminals/linux_console.py"),
    ("busybox", "tests/terminals/console_initramfs.py"),
    # the checks CI runs beside the suite
    ("clang-format-14", ".ci/run"),
    ("clang-tidy-14", ".ci/run"),
]


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def profile(name):
    return run(SETUP, "--list", name).split()


def closure(packages):
    """The packages and everything they depend on, as installed here."""
    out = run("apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
              "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
              "--no-enhances", *packages)
    names = {line.split(":")[0] for line in out.splitlines()
             if line and not line.startswith((" ", "<"))}
    return names | set(packages)


def essential():
    """What every Debian system has: Essential and required packages."""
    out = run("dpkg-query", "-W", "-f=${Package} ${Essential} ${Priority}\n")
    return {fields[0] for fields in (line.split() for line in out.splitlines())
            if "yes" in fields[1:] or "required" in fields[1:]}


def package_files(packages):
    files = set()
    for package in packages:
        for listing in glob.glob(f"/var/lib/dpkg/info/{package}.list") + \
                glob.glob(f"/var/lib/dpkg/info/{package}:*.list"):
            with open(listing) as f:
                files.update(line.rstrip("\n") for line in f)
    return files


def spellings(path):
    """The names dpkg may know a file by: on a merged /usr, /lib/x is /usr/lib/x."""
    names = set()
    for p in {os.path.normpath(path), os.path.realpath(path)}:
        names.add(p)
        names.add(p[4:] if p.startswith("/usr/") else "/usr" + p)
    return names


def owners(path):
    for name in sorted(spellings(path)):
        result = subprocess.run(["dpkg", "-S", name], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":")[0]
    return "no package"


def strays(paths, allowed_packages):
    """The paths not provided by allowed_packages, each with its owner."""
    allowed = package_files(allowed_packages)
    return sorted(f"{path} ({owners(path)})" for path in paths
                  if not spellings(path) & allowed)


def cache_paths(build_dir):
    """The system files a configure step found, from its CMakeCache.txt."""
    paths = set()
    with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(("#", "//")) or "=" not in line:
                continue
            for value in line.split("=", 1)[1].strip().split(";"):
                if value.startswith("/usr/") and not value.startswith("/usr/local/") \
                        and os.path.isfile(value):
                    paths.add(value)
    return paths


class ProfileLists(unittest.TestCase):
    def test_each_profile_starts_from_the_run_profile(self):
        run_profile = set(profile("run"))
        for name in ("test", "package", "bench"):
            with self.subTest(profile=name):
                self.assertLessEqual(run_profile, set(profile(name)))

    def test_the_run_profile_has_no_test_or_packaging_tools(self):
        extra = set(profile("run")) & {"googletest", "libgtest-dev", "libbenchmark-dev", "tmux",
                                       "faketime", "cups", "clang", "lintian", "python3"}
        self.assertEqual(extra, set())

    def test_an_unknown_profile_is_refused(self):
        for args in (["--list", "all"], ["everything"], ["--list"]):
            with self.subTest(args=args):
                result = subprocess.run([SETUP, *args], capture_output=True, text=True)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)

    def test_the_fuzzer_runtime_matches_the_installed_clang(self):
        major = run("clang++", "-dumpversion").split(".")[0]
        self.assertIn(f"libclang-rt-{major}-dev", profile("test"))
        runtime_dir = run("clang++", "-print-runtime-dir").strip()
        runtimes = glob.glob(os.path.join(runtime_dir, "libclang_rt.fuzzer*.a"))
        self.assertTrue(runtimes, f"no libFuzzer runtime in {runtime_dir}")
        self.assertEqual(strays(runtimes, closure(profile("test"))), [])


class TestProfileCoversTheTests(unittest.TestCase):
    def test_each_tool_the_tests_call_comes_with_the_test_profile(self):
        allowed = closure(profile("test")) | essential()
        for tool, caller in TEST_TOOLS:
            with self.subTest(tool=tool):
                with open(os.path.join(SOURCE, caller)) as f:
                    self.assertIn(tool, f.read(), f"{caller} no longer calls {tool}")
                path = shutil.which(tool, path=SYSTEM_PATH)
                self.assertIsNotNone(path, f"{tool} is not installed")
                self.assertEqual(strays([path], allowed), [])

    def test_what_the_test_build_found_comes_with_the_test_profile(self):
        allowed = closure(profile("test")) | essential()
        self.assertEqual(strays(cache_paths(TEST_BUILD), allowed), [])


class RunProfileBuildsTheProgram(unittest.TestCase):
    """Configures the release preset afresh and builds the program."""

    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SOURCE, "CMakePresets.json")) as f:
            presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
        cls.release = presets["release"]["cacheVariables"]
        cls.build = tempfile.mkdtemp(prefix="vemo-run-profile-")
        defines = [f"-D{name}={value}" for name, value in cls.release.items()]
        run("cmake", "-S", SOURCE, "-B", cls.build, "-G", "Ninja", *defines)
        run("cmake", "--build", cls.build, "--target", "vemo")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.build, ignore_errors=True)

    def test_the_release_preset_builds_no_tests_and_no_benchmarks(self):
        self.assertEqual(self.release.get("VEMO_BUILD_TESTS"), "OFF")
        self.assertEqual(self.release.get("VEMO_BUILD_BENCH"), "OFF")
        targets = run("ninja", "-C", self.build, "-t", "targets", "all")
        built = [line.split(":")[0] for line in targets.splitlines()]
        self.assertEqual([t for t in built if "bench_" in t or "_tests" in t or "gtest" in t], [])

    def test_every_file_the_build_reads_comes_with_the_run_profile(self):
        used = cache_paths(self.build)
        # Headers, as the compiler reported them.
        for line in run("ninja", "-C", self.build, "-t", "deps").splitlines():
            path = line.strip()
            if path.startswith("/usr/") or path.startswith("/lib"):
                used.add(path)
        # The compiler's own programs, and the libraries the link pulls in.
        with open(os.path.join(self.build, "CMakeCache.txt")) as f:
            cxx = next(line.split("=", 1)[1].strip() for line in f
                       if line.startswith("CMAKE_CXX_COMPILER:"))
        for program in ("cc1plus", "as", "ld"):
            found = run(cxx, f"-print-prog-name={program}").strip()
            used.add(found if os.path.isabs(found) else shutil.which(found))
        link = run("ninja", "-C", self.build, "-t", "commands", "vemo").splitlines()[-1]
        for word in link.split():
            if word.startswith("-l"):
                for suffix in (".so", ".a"):
                    found = run(cxx, f"-print-file-name=lib{word[2:]}{suffix}").strip()
                    if os.path.isabs(found):
                        used.add(found)
                        break
        for tool in ("cmake", "ninja", "pkg-config"):
            used.add(shutil.which(tool, path=SYSTEM_PATH))
        allowed = closure(profile("run")) | essential()
        self.assertEqual(strays(used, allowed), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
