#!/usr/bin/env python3
"""Sums clang's -ftime-trace files of a build folder: where the compile time goes.

Build with the traces first, in a folder of its own and with the compiler cache off:
  CCACHE_DISABLE=1 cmake --preset ci -B build/trace -DCMAKE_CXX_FLAGS=-ftime-trace
  cmake --build build/trace
  scripts/time-trace-report.py build/trace [COUNT]

Prints the front-end and back-end totals, the headers whose parsing costs most
over all units (a header's time includes what it includes, so nested headers
overlap) and the templates whose instantiation costs most (each template's own
time, without the instantiations it started).
"""
import collections
import json
import os
import sys


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/trace"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))

    headers = collections.Counter()  # header -> microseconds over all units
    header_units = collections.Counter()  # header -> units that parse it
    instantiations = collections.Counter()
    instantiation_kinds = collections.Counter()
    totals = collections.Counter()
    units = 0
    for folder, _, files in os.walk(build):
        for name in files:
            if not name.endswith(".json") or "CMakeFiles" not in folder:
                continue
            try:
                with open(os.path.join(folder, name)) as f:
                    events = json.load(f).get("traceEvents", [])
            except (OSError, ValueError):
                continue
            units += 1
            seen = set()
            # Instantiation time is counted where it is spent (its own time, less
            # the instantiations it started), so the figures add up.
            timed = sorted((e for e in events if e.get("ph") == "X" and
                            e.get("name") in ("InstantiateFunction", "InstantiateClass")),
                           key=lambda e: (e["ts"], -e["dur"]))
            stack = []
            for e in timed:
                while stack and e["ts"] >= stack[-1][0]["ts"] + stack[-1][0]["dur"]:
                    stack.pop()
                if stack:
                    stack[-1][1][0] -= e["dur"]
                own = [e["dur"]]
                stack.append((e, own))
                e["_own"] = own
            for e in events:
                name_ = e.get("name", "")
                dur = e.get("dur", 0)
                detail = e.get("args", {}).get("detail", "")
                if name_ == "Source":
                    path = os.path.relpath(detail, root) if detail.startswith(root) else detail
                    headers[path] += dur
                    if path not in seen:
                        seen.add(path)
                        header_units[path] += 1
                elif name_ in ("InstantiateFunction", "InstantiateClass"):
                    # Group by the template, not by each set of arguments.
                    key = detail.split("<", 1)[0]
                    instantiations[key] += e["_own"][0] if "_own" in e else dur
                    instantiation_kinds[name_] += dur
                elif name_.startswith("Total "):
                    totals[name_] += dur

    def seconds(us):
        return us / 1e6

    print(f"units with a trace: {units}")
    for key in ("Total ExecuteCompiler", "Total Frontend", "Total Source",
                "Total PerformPendingInstantiations", "Total Backend",
                "Total CodeGen Function", "Total OptModule"):
        if key in totals:
            print(f"  {key[6:]:<28} {seconds(totals[key]):8.0f} s")
    print(f"\ncostliest headers (inclusive parse time over all units, units):")
    for path, us in headers.most_common(count):
        print(f"  {seconds(us):7.0f} s  {header_units[path]:4d}  {path}")
    print(f"\ncostliest templates (own instantiation time over all units):")
    for key, us in instantiations.most_common(count):
        print(f"  {seconds(us):7.0f} s  {key[:140]}")


if __name__ == "__main__":
    main()
