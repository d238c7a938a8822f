#!/usr/bin/env python3
"""The build's compile commands: none compiles against JUCE's unpatched text classes.

juce_core compiles from a patched copy (cmake/JuceUtf8Text.cmake) whose headers must be the ones
every file finds: a file that found JUCE's own juce_core headers instead would compile against other
text classes than the library was compiled with. So every compile command that has JUCE's module
folder on its include path must search the copy's include folder first, and no file of JUCE's own
juce_core folder may be compiled (its quoted includes would find the unpatched headers beside it
whatever the include path says).

The order is the compiler's search order, not the order on the command line: -iquote folders come
first (for quoted includes), then -I, then -isystem and -idirafter; a folder given both with -I and
as a system folder is searched as a system folder only (GCC's rules, which Clang shares).

    JuceIncludePathTests.py <compile_commands.json> <JUCE's module folder> --patched=<copy's include folder>

With an empty --patched= (the build compiles JUCE's text classes unpatched: MUP_JUCE_UTF8_TEXT=OFF,
or the patch did not fit this JUCE) there is nothing to check, and the test is reported skipped.
"""
import json
import os
import shlex
import sys

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test

# Longer names first: "-isystem" must not be read as "-I" plus "system".
INCLUDE_OPTIONS = {
    "-iquote": "quote",
    "-isystem": "system",
    "-idirafter": "after",
    "-I": "bracket",
}


def include_folders(entry):
    """{kind: [folder, ...]} in command line order, resolved as the compiler sees them."""
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    directory = entry.get("directory", ".")
    found = {"quote": [], "bracket": [], "system": [], "after": []}
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        index += 1
        for option, kind in INCLUDE_OPTIONS.items():
            if not argument.startswith(option):
                continue
            folder = argument[len(option) :]
            if not folder:
                if index == len(arguments):
                    break
                folder = arguments[index]
                index += 1
            found[kind].append(os.path.realpath(os.path.join(directory, folder)))
            break
    return found


def unique(folders, leaving_out=()):
    kept = []
    for folder in folders:
        if folder not in kept and folder not in leaving_out:
            kept.append(folder)
    return kept


def search_orders(found):
    """The folders searched for #include <...> and for #include "...", in order."""
    system = unique(found["system"] + found["after"])
    bracket = unique(found["bracket"], leaving_out=system) + system
    quote = unique(found["quote"], leaving_out=system) + bracket
    return {"<...>": bracket, '"..."': quote}


def main():
    if len(sys.argv) != 4 or not sys.argv[3].startswith("--patched="):
        print(__doc__, file=sys.stderr)
        return 2
    database, modules, patched = sys.argv[1], sys.argv[2], sys.argv[3][len("--patched=") :]
    if not patched:
        print("skipped: this build compiles JUCE's text classes unpatched, so no copy comes first")
        return SKIPPED
    modules, patched = os.path.realpath(modules), os.path.realpath(patched)
    unpatched_core = os.path.join(modules, "juce_core") + os.sep
    try:
        with open(database) as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"FAILED: no compile commands to check ({error}); the generator must write them", file=sys.stderr)
        return 1

    checked, failures = 0, []
    for entry in entries:
        source = os.path.realpath(os.path.join(entry.get("directory", "."), entry["file"]))
        if source.startswith(unpatched_core):
            failures.append(f"{source}: JUCE's own juce_core is compiled, not the copy")
        unpatched_first = []
        for include, order in search_orders(include_folders(entry)).items():
            if modules not in order:
                continue
            checked += 1
            if patched not in order or order.index(patched) > order.index(modules):
                unpatched_first.append(include)
        if unpatched_first:
            failures.append(f"{source}: {modules} is searched before {patched} for {' and '.join(unpatched_first)}")
    if checked == 0:
        # A folder named otherwise than the compile commands name it would make every check pass.
        failures.append(f"no compile command searches {modules}: nothing was checked")

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"{len(entries)} compile commands: wherever {modules} is searched, {patched} is searched first")
    return 0


if __name__ == "__main__":
    sys.exit(main())
