"""Reading the DOS build's link ELF (build/dos/banktest.elf) by name, for the
tools that look at its machine code and tables: its symbols, the
instructions of its functions, the bytes of a data symbol, and the layout of
a record or the values of an enumeration from its debug information, so
that no tool knows a structure by its byte offsets. Code addresses are
offsets in CS, data addresses offsets in DS: the two overlap, so data is
read only from the data sections."""
import re
import subprocess

# A repeated or single string instruction; group 1 is the repeat prefix.
STRING = re.compile(r"^(rep[a-z]*\s+)?(stos|lods|movs|scas|cmps)[bwl]?\b")
# A jump or loop instruction and its target.
JUMP = re.compile(r"^(j\w+|loop\w*)\s+([0-9a-f]+)\b")
DATA_SECTIONS = (".data", ".rodata")


def run(*words):
    return subprocess.run(list(words), check=True, capture_output=True, text=True).stdout


def symbols(elf):
    """{name: (address, size)} of every symbol; size 0 where nm gives none."""
    found = {}
    for line in run("nm", "-S", elf).splitlines():
        parts = line.split()
        if len(parts) == 4:
            found[parts[3]] = (int(parts[0], 16), int(parts[1], 16))
        elif len(parts) == 3:
            found[parts[2]] = (int(parts[0], 16), 0)
    return found


def disassemble(elf, homes=None, start=None, stop=None):
    """{function: [(address, text, raw bytes), ...]} of every function (as
    16-bit code), or of those whose name `homes` matches; `start` and
    `stop` bound the addresses."""
    words = ["objdump", "-d", "-m", "i8086", "--insn-width=16"]
    if start is not None:
        words.append(f"--start-address={start:#x}")
    if stop is not None:
        words.append(f"--stop-address={stop:#x}")
    functions, current = {}, None
    for line in run(*words, elf).splitlines():
        m = re.match(r"^[0-9a-f]+ <([^>]+)>:$", line)
        if m:
            name = m.group(1)
            current = functions.setdefault(name, []) if not homes or homes.match(name) else None
            continue
        m = re.match(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$", line)
        if current is not None and m:
            raw = bytes(int(b, 16) for b in m.group(2).split())
            current.append((int(m.group(1), 16), re.sub(r"\s+", " ", m.group(3).strip()), raw))
    return functions


def read_data(elf, symbol):
    """The bytes of a data symbol (at its DS offset), None without one."""
    at, size = symbols(elf).get(symbol, (None, 0))
    if at is None:
        return None
    memory = {}
    for section in DATA_SECTIONS:
        dump = subprocess.run(["objdump", "-s", "-j", section, elf], capture_output=True,
                              text=True).stdout
        for line in dump.splitlines():
            m = re.match(r"^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ){1,4})", line)
            if m:
                data = bytes.fromhex("".join(m.group(2).split()))
                for k, byte in enumerate(data):
                    memory.setdefault(int(m.group(1), 16) + k, byte)
    return bytes(memory.get(at + k, 0) for k in range(size))


class Debug:
    """The debug information's entries, as readelf prints them: each with
    its offset, depth, tag and attributes, in order."""

    ENTRY = re.compile(r"^\s*<(\d+)><([0-9a-f]+)>: Abbrev Number: \d+ \((DW_TAG_\w+)\)")
    ATTRIBUTE = re.compile(r"^\s*<[0-9a-f]+>\s+(DW_AT_\w+)\s*: (.*)$")

    def __init__(self, elf):
        self.entries = []
        for line in run("readelf", "--debug-dump=info", elf).splitlines():
            m = self.ENTRY.match(line)
            if m:
                self.entries.append({"depth": int(m.group(1)), "offset": int(m.group(2), 16),
                                     "tag": m.group(3), "at": {}})
                continue
            m = self.ATTRIBUTE.match(line)
            if m and self.entries:
                self.entries[-1]["at"][m.group(1)] = m.group(2).strip()
        self.by_offset = {e["offset"]: i for i, e in enumerate(self.entries)}

    @staticmethod
    def name(entry):
        value = entry["at"].get("DW_AT_name")
        return value.split(": ")[-1] if value else None

    def children(self, index):
        depth, i = self.entries[index]["depth"], index + 1
        while i < len(self.entries) and self.entries[i]["depth"] > depth:
            if self.entries[i]["depth"] == depth + 1:
                yield self.entries[i]
            i += 1

    def find(self, tag, name):
        for i, e in enumerate(self.entries):
            if e["tag"] == tag and self.name(e) == name and "DW_AT_byte_size" in e["at"]:
                return i
        raise SystemExit(f"FAIL: no {tag} {name} in the debug information")

    def type_of(self, entry):
        """The entry its DW_AT_type names, through const and typedef."""
        entry = self.entries[self.by_offset[int(entry["at"]["DW_AT_type"].strip("<>"), 16)]]
        while entry["tag"] in ("DW_TAG_const_type", "DW_TAG_typedef", "DW_TAG_volatile_type"):
            entry = self.entries[self.by_offset[int(entry["at"]["DW_AT_type"].strip("<>"), 16)]]
        return entry

    def record(self, name):
        """A structure's size and {member: (offset, size)}; an array
        member's size is that of one element."""
        index = self.find("DW_TAG_structure_type", name)
        members = {}
        for member in self.children(index):
            if member["tag"] != "DW_TAG_member":
                continue
            kind = self.type_of(member)
            if kind["tag"] == "DW_TAG_array_type":
                kind = self.type_of(kind)
            members[self.name(member)] = (int(member["at"]["DW_AT_data_member_location"], 0),
                                          int(kind["at"]["DW_AT_byte_size"], 0))
        return int(self.entries[index]["at"]["DW_AT_byte_size"], 0), members

    def enumeration(self, name):
        """{enumerator: value} of an enumeration."""
        index = self.find("DW_TAG_enumeration_type", name)
        return {self.name(e): int(e["at"]["DW_AT_const_value"], 0)
                for e in self.children(index) if e["tag"] == "DW_TAG_enumerator"}


def member_bytes(raw, layout, member, index=0):
    """The bytes of `member` (element `index` of an array) in one record."""
    offset, size = layout[member]
    at = offset + index * size
    return raw[at:at + size]


def field(raw, layout, member, index=0):
    """The little-endian value of `member` (element `index` of an array)."""
    return int.from_bytes(member_bytes(raw, layout, member, index), "little")
