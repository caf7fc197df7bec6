#!/usr/bin/env python3
"""Counts the requests of a recorder.py log that match every filter given.

    reqlog.py LOG [--path P] [--path-re RE] [--header NAME] [--no-header NAME]
              [--header-re NAME RE] [--after EPOCH] [--before EPOCH] [--show]

--header NAME: the request carried that header; --header-re: its value matches
RE (searched, case-sensitive); --show prints each match (path and headers)
on standard error. Header names compare case-insensitively.
"""
import argparse
import json
import re
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("log")
    p.add_argument("--path")
    p.add_argument("--path-re")
    p.add_argument("--header", action="append", default=[])
    p.add_argument("--no-header", action="append", default=[])
    p.add_argument("--header-re", nargs=2, action="append", default=[])
    p.add_argument("--after", type=float)
    p.add_argument("--before", type=float)
    p.add_argument("--show", action="store_true")
    a = p.parse_args()
    n = 0
    with open(a.log, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            headers = {}
            for k, v in e["headers"]:
                headers.setdefault(k.lower(), []).append(v)
            if a.path is not None and e["path"] != a.path:
                continue
            if a.path_re and not re.search(a.path_re, e["path"]):
                continue
            if any(h.lower() not in headers for h in a.header):
                continue
            if any(h.lower() in headers for h in a.no_header):
                continue
            if any(not any(re.search(rx, v) for v in headers.get(h.lower(), [])) for h, rx in a.header_re):
                continue
            if a.after is not None and e["t"] < a.after:
                continue
            if a.before is not None and e["t"] >= a.before:
                continue
            n += 1
            if a.show:
                print(f"  {e['port']} {e['path']} {dict((k, v) for k, v in e['headers'])}", file=sys.stderr)
    print(n)


if __name__ == "__main__":
    sys.exit(main())
