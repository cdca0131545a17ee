#!/usr/bin/env python3
"""Fails when a name in the program's sources breaks the house's naming (.clang-tidy:
readability-identifier-naming): check-naming.py SOURCE_DIR BUILD_DIR.

The build folder gives clang-tidy each file's compile command. clang-tidy parses a whole
translation unit for every file, Qt's headers and all, which takes minutes for src/ on a small
machine; so a file is checked again only when something its verdict depends on has changed since
it last passed: its compile command, the bytes of the file and of every header it includes (as the
build's dependency records list them, or the compiler for a file not built yet), .clang-tidy, or
clang-tidy itself. Passing files are
remembered in BUILD_DIR/naming-check/passed; a fresh build folder checks every file once. The files
to check run in parallel, one clang-tidy a processor.
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

CLANG_TIDY = "clang-tidy-14"
CHECK = "readability-identifier-naming"


def fileDigest(path, memo):
    """The SHA-256 of a file's bytes, or None when it cannot be read."""
    if path not in memo:
        try:
            with open(path, "rb") as data:
                memo[path] = hashlib.sha256(data.read()).hexdigest()
        except OSError:
            memo[path] = None
    return memo[path]


def buildDependencies(buildDir):
    """Every object file's inputs, as the last build recorded them (ninja's dependency log):
    {object path relative to the build folder: [absolute input paths]}."""
    result = subprocess.run(["ninja", "-C", buildDir, "-t", "deps"], capture_output=True,
                            text=True, check=False)
    dependencies = {}
    current = None
    for line in result.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            # "path/to/object.o: #deps 123, deps mtime 456 (VALID)"; a STALE record says the
            # object changed since, and gives nothing to trust.
            name, _, state = line.partition(": #deps")
            current = None if "STALE" in state else dependencies.setdefault(name, [])
        elif current is not None:
            current.append(os.path.normpath(os.path.join(buildDir, line.strip())))
    return dependencies


def commandWords(entry):
    return entry.get("arguments") or shlex.split(entry["command"])


def objectFile(entry):
    """The object file the compile command writes, relative to the build folder as ninja names
    it."""
    if entry.get("output"):
        return entry["output"]
    words = commandWords(entry)
    for at, word in enumerate(words[:-1]):
        if word == "-o":
            return words[at + 1]
    return None


def preprocessorDependencies(entry):
    """A file's inputs as its compiler lists them (-M), for a file the build has not compiled
    yet; None when the compiler cannot tell."""
    words = commandWords(entry)
    command = []
    skipNext = False
    for word in words:
        if skipNext:
            skipNext = False
        elif word in ("-o", "-MT", "-MF", "-MQ"):
            skipNext = True
        elif word not in ("-c", "-MD", "-MMD"):
            command.append(word)
    result = subprocess.run(command + ["-M"], cwd=entry["directory"], capture_output=True,
                            text=True, check=False)
    if result.returncode != 0:
        return None
    rule = result.stdout.replace("\\\n", " ")
    return [os.path.normpath(os.path.join(entry["directory"], path))
            for path in rule.partition(":")[2].split()]


def verdictKey(entry, common, dependencies, memo):
    """What the file's verdict depends on, hashed; None when nothing tells its inputs."""
    output = objectFile(entry)
    inputs = dependencies.get(output) if output else None
    if not inputs:
        inputs = preprocessorDependencies(entry)
    if not inputs:
        return None
    key = hashlib.sha256(common)
    key.update(json.dumps([entry["directory"], entry.get("command"),
                           entry.get("arguments")]).encode())
    for path in sorted(set(inputs)):
        digest = fileDigest(path, memo)
        if digest is None:
            return None
        key.update(f"{path}\0{digest}\n".encode())
    return key.hexdigest()


def check(buildDir, path):
    """clang-tidy over one file: (passed, its diagnostics)."""
    result = subprocess.run([CLANG_TIDY, "-p", buildDir, "-quiet", path], capture_output=True,
                            text=True, check=False)
    output = result.stdout + result.stderr
    return result.returncode == 0 and CHECK not in output, output


def main():
    sourceDir = os.path.realpath(sys.argv[1])
    buildDir = os.path.realpath(sys.argv[2])
    with open(os.path.join(buildDir, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    sources = os.path.join(sourceDir, "src") + os.sep
    entries = [entry for entry in entries
               if os.path.normpath(os.path.join(entry["directory"], entry["file"]))
               .startswith(sources)]

    version = subprocess.run([CLANG_TIDY, "--version"], capture_output=True, text=True,
                             check=True).stdout
    with open(os.path.join(sourceDir, ".clang-tidy"), "rb") as configuration:
        common = version.encode() + b"\0" + configuration.read()
    dependencies = buildDependencies(buildDir)
    memo = {}

    cacheDir = os.path.join(buildDir, "naming-check")
    cacheFile = os.path.join(cacheDir, "passed")
    try:
        with open(cacheFile, encoding="utf-8") as cache:
            passedBefore = set(cache.read().split())
    except OSError:
        passedBefore = set()

    passed = set()
    toCheck = []
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        key = verdictKey(entry, common, dependencies, memo)
        if key is not None and key in passedBefore:
            passed.add(key)
        else:
            toCheck.append((path, key))

    failures = []
    workers = max(1, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        verdicts = pool.map(lambda item: (item, check(buildDir, item[0])), toCheck)
        for (path, key), (ok, output) in verdicts:
            if ok:
                if key is not None:
                    passed.add(key)
            else:
                failures.append((path, output))

    os.makedirs(cacheDir, exist_ok=True)
    with open(cacheFile + ".new", "w", encoding="utf-8") as cache:
        cache.write("\n".join(sorted(passed)) + "\n")
    os.replace(cacheFile + ".new", cacheFile)

    print(f"naming: {len(toCheck)} of {len(entries)} files checked, "
          f"{len(entries) - len(toCheck)} unchanged since they passed", flush=True)
    if failures:
        # A header's bad name shows once for every file that includes it: each line once.
        shown = set()
        for path, output in failures:
            lines = [line for line in output.splitlines()
                     if ("error:" in line or "warning:" in line) and line not in shown]
            shown.update(lines)
            print(f"naming: {path} fails", file=sys.stderr)
            print("\n".join(lines) if lines else output, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
