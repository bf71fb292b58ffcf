#!/usr/bin/env python3
"""The results file of --results against the text report of the same run:
every bank block of the report is a failed bank in the file with the same
totals, first fault, masks and diagnosis; a bank that only the thorough
test's part of the report names is a failed bank with that block's errors,
chip and diagnosis; a card-level line that names a
fitted chip the bank mask hides is a failed bank with that line's errors;
the true total of the banks and of the card-level lines' counts is in the
file and the summary line; every other installed bank has passed; the
inputs are the words given; the exit code is the bench's; the bus counts
say whether they are every cycle; the named parts follow the report's
findings.
Arguments: the bench executable, and the name of one run (all of them
when none is given)."""
import json
import os
import re
import subprocess
import sys
import tempfile

COUNT = re.compile(r" \((\d+) errors?\)\.$")
HIDDEN = re.compile(r"^Card: bank-mask bit (\d) reads 0, but U(\d) is fitted")
BANK = re.compile(r"^Bank (\d)  U(\d)  (\S+) : (-?\d+) errors$")
THOROUGH = re.compile(r"^Thorough  Bank (\d)  U(\d)  (\S+) : (\d+) errors$")
FIRST = re.compile(r"^  first: page (\d+)  off 0x([0-9A-F]{4})  wrote 0x([0-9A-F]{2})  "
                   r"read 0x([0-9A-F]{2})   \(AND=0x([0-9A-F]{2}) OR=0x([0-9A-F]{2}) "
                   r"bad=0x([0-9A-F]{2})\)$")

# (name, bench words, the banks the card has) for each run; each is a test
# of its own (tests/CMakeLists.txt reads the names from the lines below).
RUNS = [
    ("three_faulty_banks_of_eight", ["--card", "banks=0xFF", "--fault", "2:float", "--fault",
      "5:stuck-low:0x08", "--fault", "7:addr:9", "--keys", "enter@result", "--", "/R:1"], 0xFF),
    ("dos_two_faulty_banks_two_runs", ["--dos", "--card", "banks=0x0B", "--fault",
      "1:flip:0x4123:0x01", "--fault", "3:dead", "--", "/R:2"], 0x0B),
    ("healthy", ["--card", "banks=3", "--", "/R:1"], 0x03),
    ("dos_uncounted_frame_reads", ["--dos", "--uncounted-frame-reads", "--card", "banks=1", "--",
      "/R:1"], 0x01),
    ("data_line_stuck", ["--card", "banks=3", "--card-fault", "data-bit:3:low", "--", "/R:1"],
     0x03),
    ("ce_always_active", ["--card", "banks=0x0F", "--card-fault", "ce-active:2", "--", "/R:1"],
     0x0F),
    ("dos_mask_hides_a_chip", ["--dos", "--card", "banks=0x0F", "--card-fault", "mask-bit:1", "--",
      "/R:1"], 0x0F),
    ("mask_hides_two_chips", ["--card", "banks=0x0F,dip=0x02", "--card-fault", "mask-bit:2",
      "--card-fault", "mask-bit:3", "--", "/R:1"], 0x0F),
    ("no_frame", ["--card", "frame=none"], 0x0F),
    ("aborted", ["--card", "banks=3", "--keys", "esc@pages=20", "--", "/R:1"], 0x03),
    ("no_card", ["--no-card"], 0x00),
    # The thorough test: a coupling only it finds, and a chip fault the runs
    # named, whose thorough block points to the runs' block.
    ("thorough_coupling", ["--card", "banks=3", "--fault", "1:cf-idem:0x0234:0:0x4234:0:up:1",
      "--", "/R:1", "/T:1"], 0x03),
    ("dos_thorough_coupling", ["--dos", "--card", "banks=1", "--fault",
      "0:cf-invert:0x0200:0:0x4200:0:up@pages=389-390", "--", "/R:1", "/T:1"], 0x01),
    ("thorough_after_the_runs_block", ["--card", "banks=3", "--fault", "1:stuck-low:0x08", "--",
      "/R:1", "/T:0"], 0x03),
]


def report_blocks(text):
    """The bank blocks of the report, parsed without the bench's help."""
    lines = text.replace("\r\n", "\n").split("\n")
    blocks = {}
    for i, line in enumerate(lines):
        m = BANK.match(line)
        if not m:
            continue
        bank = int(m.group(1))
        f = FIRST.match(lines[i + 1])
        assert f, "no first-fault line after " + line
        diagnosis = []
        for rest in lines[i + 2:]:
            if not rest:
                break
            diagnosis.append(rest.strip())
        blocks[bank] = {
            "chip": "U" + m.group(2), "size": m.group(3), "errors": int(m.group(4)),
            "first_fault": {"page": int(f.group(1)), "offset": int(f.group(2), 16),
                            "wrote": int(f.group(3), 16), "read": int(f.group(4), 16),
                            "and": int(f.group(5), 16), "or": int(f.group(6), 16),
                            "bad": int(f.group(7), 16)},
            "diagnosis": diagnosis,
        }
    return blocks


def thorough_blocks(text):
    """The thorough test's blocks: chip, errors and the lines after the
    first-wrong-byte line."""
    lines = text.replace("\r\n", "\n").split("\n")
    blocks = {}
    for i, line in enumerate(lines):
        m = THOROUGH.match(line)
        if not m:
            continue
        diagnosis = []
        for rest in lines[i + 2:]:
            if not rest:
                break
            diagnosis.append(rest.strip())
        blocks[int(m.group(1))] = {"chip": "U" + m.group(2), "errors": int(m.group(4)),
                                   "diagnosis": diagnosis}
    return blocks


def card_lines(text):
    """The card-level lines, parsed without the bench's help."""
    lines, card, inside = text.replace("\r\n", "\n").split("\n"), [], False
    for line in lines:
        inside = line.startswith("Card: ") or (inside and line.startswith("      "))
        if inside:
            card.append(line.strip())
    return card


def hidden_banks(card):
    """The banks whose card-level line says the mask hides a fitted chip:
    their chip, errors and lines (the card line and those under it)."""
    hidden, current = {}, None
    for line in card:
        if line.startswith("Card: "):
            m = HIDDEN.match(line)
            current = None
            if m:
                count = COUNT.search(line)
                current = hidden[int(m.group(1))] = {
                    "chip": "U" + m.group(2), "errors": int(count.group(1)) if count else None,
                    "diagnosis": []}
        if current is not None:
            current["diagnosis"].append(line)
    return hidden


NAMED_KEYS = {"finding", "part", "kind", "scope", "window", "alternative"}


def check_named(named, blocks, thorough, card, frame):
    """The named parts: in the report's order, one finding for each card
    line (card scope), for each bank block that does not point to the card
    line above (chip scope, on that block's chip) and for each thorough
    test block that does not point to the runs' block, then what the frame
    test's line names."""
    problems = []
    findings = [n["finding"] for n in named]
    if findings != sorted(findings) or (findings and findings[0] != 0):
        problems.append("named findings out of order: %r" % findings)
    for n in named:
        if not NAMED_KEYS <= set(n) or n["scope"] not in ("card", "chip"):
            problems.append("named part %r" % n)
    wanted = ["card"] * sum(1 for l in card if l.startswith("Card: "))
    for bank in sorted(blocks):
        first = blocks[bank]["diagnosis"][0] if blocks[bank]["diagnosis"] else ""
        if "the card line above" not in first:
            wanted.append(blocks[bank]["chip"])
    for bank in sorted(thorough):
        first = thorough[bank]["diagnosis"][0] if thorough[bank]["diagnosis"] else ""
        if "the fault the runs found" not in first:
            wanted.append(thorough[bank]["chip"])
    got = []
    for f in sorted(set(findings)):
        part = [n for n in named if n["finding"] == f][0]
        got.append("card" if part["scope"] == "card" else part["part"].split(" of ")[-1])
    if got[:len(wanted)] != wanted or (len(got) > len(wanted) and not frame):
        problems.append("named findings %r, the report has %r" % (got, wanted))
    return problems


def check(bench, words, banks, folder):
    path = os.path.join(folder, "run.json")
    run = subprocess.run([bench, "--headless", "--screenshot", "none", "--results", path] + words,
                         capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""))
    problems = []
    with open(path) as f:
        results = json.load(f)
    os.remove(path)
    blocks = report_blocks(run.stdout)
    thorough = thorough_blocks(run.stdout)
    given = words[words.index("--") + 1:] if "--" in words else []
    expect = {
        "format": "banktest-bench-results", "version": 1, "exit_code": run.returncode,
        "program_exit_code": run.returncode,
    }
    for key, value in expect.items():
        if results[key] != value:
            problems.append("%s is %r, want %r" % (key, results[key], value))
    inputs = results["inputs"]
    if inputs["program_words"] != given:
        problems.append("program words %r, want %r" % (inputs["program_words"], given))
    if inputs["program"] != ("dos" if "--dos" in words else "native"):
        problems.append("program is " + inputs["program"])
    for field, option in (("faults", "--fault"), ("card_faults", "--card-fault")):
        wanted = [words[i + 1] for i, w in enumerate(words) if w == option]
        if inputs[field] != wanted:
            problems.append("%s %r, want %r" % (field, inputs[field], wanted))
    keys = [words[i + 1] for i, w in enumerate(words) if w == "--keys"]
    if inputs["keys"] != keys:
        problems.append("keys %r, want %r" % (inputs["keys"], keys))
    if results["card_diagnosis"] != card_lines(run.stdout):
        problems.append("card_diagnosis %r, the report says %r" %
                        (results["card_diagnosis"], card_lines(run.stdout)))
    frame = [l for l in run.stdout.replace("\r\n", "\n").split("\n") if l.startswith("Frame test: ")]
    if results["frame_test"] != (frame[0] if frame else None):
        problems.append("frame_test %r, the report says %r" % (results["frame_test"], frame))
    summary = run.stderr.strip().split("\n")[-1]
    if "(%s" % results["outcome"] not in summary:
        problems.append("outcome %r not in the summary %r" % (results["outcome"], summary))
    # The true total of the report, past the FAIL box's cap of 32000 too,
    # with the errors the card-level lines count.
    counts = [int(m.group(1)) for m in map(COUNT.search, card_lines(run.stdout)) if m]
    total = (sum(b["errors"] for b in blocks.values()) + sum(counts) +
             sum(b["errors"] for b in thorough.values())) if blocks or counts or thorough else None
    if results["total_errors"] != total:
        problems.append("total_errors %r, the report's total %r" % (results["total_errors"], total))
    if total is not None and "%d %s in all" % (total, "error" if total == 1 else "errors") not in summary:
        problems.append("the summary %r lacks the total %d" % (summary, total))
    problems += check_named(results["named"], blocks, thorough, card_lines(run.stdout), frame)
    completed = results["outcome"] in ("PASS", "errors found")
    hidden = hidden_banks(card_lines(run.stdout))
    if "mask-bit:" in " ".join(words) and not hidden:
        problems.append("no card line names the hidden bank: %r" % card_lines(run.stdout))
    for entry in results["banks"]:
        bank = entry["bank"]
        installed = bool(banks >> bank & 1)
        if entry["installed"] != installed:
            problems.append("bank %d installed is %r" % (bank, entry["installed"]))
        if bank in blocks:
            got = {k: entry.get(k) for k in blocks[bank]}
            if entry["state"] != "failed" or got != blocks[bank]:
                problems.append("bank %d: %r, the report says %r" % (bank, entry, blocks[bank]))
        elif bank in thorough:
            got = {k: entry.get(k) for k in thorough[bank]}
            if entry["state"] != "failed" or got != thorough[bank]:
                problems.append("bank %d: %r, the thorough test says %r" %
                                (bank, entry, thorough[bank]))
        elif bank in hidden:
            got = {k: entry.get(k) for k in hidden[bank]}
            if entry["state"] != "failed" or got != hidden[bank]:
                problems.append("bank %d: %r, the report says %r" % (bank, entry, hidden[bank]))
        elif installed and completed and (entry["state"], entry["errors"]) != ("passed", 0):
            problems.append("bank %d not in the report but %r" % (bank, entry))
        elif not installed and entry["state"] != "empty":
            problems.append("bank %d is not installed but %r" % (bank, entry))
    c = results["bus_cycles"]
    # Only a DOS run that asked for uncounted reads of healthy pages (and had
    # some) counts less than every cycle, and says so.
    if c["exact"] != ("--uncounted-frame-reads" not in words):
        problems.append("bus cycles exact is %r" % c["exact"])
    if c["total"] < c["ports"] + c["frame_reads"] + c["frame_writes"] + c["video_writes"]:
        problems.append("bus cycle total %r is less than its parts" % c)
    if results["page_writes"] == 0 and banks:
        problems.append("no page writes")
    # The page register is the only register of the card the program writes.
    if c["card_port_writes"] != results["page_writes"]:
        problems.append("card port writes %r, page writes %r" % (c["card_port_writes"],
                                                                 results["page_writes"]))
    if c["card_port_reads"] + c["card_port_writes"] > c["ports"]:
        problems.append("more card port cycles than port cycles: %r" % c)
    if "--no-card" in words and c["card_port_reads"] != 0:
        problems.append("card port reads without a card: %r" % c)
    return problems


def main():
    bench = sys.argv[1]
    only = sys.argv[2] if len(sys.argv) > 2 else None
    runs = [r for r in RUNS if only in (None, r[0])]
    if not runs:
        print("no run named %s" % only)
        sys.exit(2)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, words, banks in runs:
            for problem in check(bench, words, banks, folder):
                print("FAIL: %s (%s): %s" % (name, " ".join(words), problem))
                failures += 1
    if failures:
        sys.exit(1)
    print("the results files agree with the reports of %d run%s" % (len(runs), "s"[len(runs) == 1:]))


main()
