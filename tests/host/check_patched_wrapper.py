#!/usr/bin/env python3
"""Checks that the built VST3 bundle's wrapper was compiled from the patched
copy of JUCE in the build tree, and from nothing of Debian's wrapper: Ninja
keeps the list of files the compiler read for each object it built.

Usage: check_patched_wrapper.py NINJA BUILD_DIR PATCHED_DIR DEBIAN_MODULES_DIR PATCH_PROGRAM PATCH_FILE
"""
import os
import subprocess
import sys

WRAPPER_OBJECT_SUFFIX = "juce_audio_plugin_client_VST3.cpp.o"


def dependency_records(ninja, build_dir):
    """{object: (state, [files read])} from `ninja -t deps`."""
    text = subprocess.run([ninja, "-C", build_dir, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    records, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target, _, state = line.partition(": ")
            current = target
            records[current] = (state, [])
        elif current is not None:
            path = line.strip()
            records[current][1].append(os.path.normpath(os.path.join(build_dir, path)))
    return records


def main():
    ninja, build_dir, patched, debian, patch_program, patch_file = sys.argv[1:7]
    failures = []

    wrappers = {t: r for t, r in dependency_records(ninja, build_dir).items() if t.endswith(WRAPPER_OBJECT_SUFFIX)}
    if len(wrappers) != 1:
        print(f"expected one compiled VST3 wrapper object, found {sorted(wrappers)}")
        return 1

    (target, (state, files)), = wrappers.items()
    print(f"{target}: {state}, {len(files)} files read")

    if "VALID" not in state:
        failures.append("the object's dependency record is not current")

    for needed in ("juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp",
                   "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp",
                   "juce_audio_processors/format_types/juce_VST3Common.h"):
        if os.path.join(patched, needed) not in files:
            failures.append(f"not compiled from the copy: {needed}")

    for forbidden_prefix in (os.path.join(debian, "juce_audio_plugin_client") + os.sep,
                             os.path.join(debian, "juce_audio_processors/format_types/juce_VST3Common.h")):
        read = [f for f in files if f.startswith(forbidden_prefix)]
        if read:
            failures.append(f"Debian's own file read instead of the copy: {read}")

    # The copy carries the patch: taking it back out again would succeed.
    reverse = subprocess.run([patch_program, "-p1", "--binary", "--batch", "--fuzz=0", "--dry-run", "-R",
                              "-d", patched, "-i", patch_file], capture_output=True, text=True)
    if reverse.returncode != 0:
        failures.append("the copy does not carry the patch:\n" + reverse.stdout + reverse.stderr)

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the bundle's VST3 wrapper is compiled from the patched copy")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
