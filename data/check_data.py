#!/usr/bin/env python3
"""Checks the INI data files that ship beside Sonaro against their formats.

Run from anywhere: python3 data/check_data.py [data folder]. Prints every problem
found and exits 1 when there is one, 0 when all files pass.
"""
import os
import re
import sys

DATA = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(__file__))
problems = []


def bad(where, text):
    problems.append("%s: %s" % (where, text))


class Ini:
    """Profile file as the program reads it: names without regard to case, file order kept."""

    def __init__(self, rel):
        self.rel = rel
        self.sections = {}   # lower name -> (name, [(key, value, line)])
        self.order = []      # section names in file order
        path = os.path.join(DATA, rel)
        if not os.path.exists(path):
            bad(rel, "file missing")
            return
        raw = open(path, "rb").read()
        try:
            text = raw.decode("ascii")
        except UnicodeDecodeError:
            bad(rel, "not plain ASCII")
            text = raw.decode("latin-1")
        crlf = text.count("\r\n")
        lf = text.count("\n")
        if crlf not in (0, lf):
            bad(rel, "mixed line ends")
        if not text.endswith("\n"):
            bad(rel, "last line has no line end")
        current = None
        for no, line in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
            s = line.strip()
            if not s or s.startswith(";"):
                if s.startswith(";") and current is not None and "=" in s:
                    bad("%s:%d" % (rel, no), "comment inside a section holds '='")
                continue
            if s.startswith("["):
                if not s.endswith("]"):
                    bad("%s:%d" % (rel, no), "broken section line")
                    continue
                name = s[1:-1]
                if name.lower() in self.sections:
                    bad("%s:%d" % (rel, no), "section [%s] appears twice" % name)
                current = name.lower()
                self.sections[current] = (name, [])
                self.order.append(name)
                continue
            if current is None:
                bad("%s:%d" % (rel, no), "entry outside any section")
                continue
            if "=" not in s:
                bad("%s:%d" % (rel, no), "line without '='")
                continue
            key, value = line.split("=", 1)
            if key != key.strip() or value != value.strip():
                bad("%s:%d" % (rel, no), "blanks around '='")
            key, value = key.strip(), value.strip()
            entries = self.sections[current][1]
            if any(k.lower() == key.lower() for k, _, _ in entries):
                bad("%s:%d" % (rel, no), "key %s appears twice in [%s]" % (key, self.sections[current][0]))
            entries.append((key, value, no))

    def has(self, section):
        return section.lower() in self.sections

    def entries(self, section):
        return self.sections.get(section.lower(), (section, []))[1]

    def get(self, section, key, default=None):
        for k, v, _ in self.entries(section):
            if k.lower() == key.lower():
                return v
        return default

    def at(self, section, line):
        return "%s [%s] line %d" % (self.rel, section, line)


def is_hex(text, digits=None):
    return bool(re.fullmatch(r"[0-9A-Fa-f]+", text)) and (digits is None or len(text) == digits)


def parse_resysex(value):
    """The reset message as the program parses it: three-digit groups, count first."""
    groups = [value[i:i + 3] for i in range(0, len(value) - len(value) % 3, 3)]
    if not groups or not all(g.isdigit() for g in groups):
        return None
    numbers = [int(g) for g in groups]
    if numbers[0] != len(numbers) - 1:
        return None
    return numbers


def parse_layers(value):
    out, digits = [], ""
    for ch in value:
        if ch.isdigit():
            digits += ch
        elif digits:
            out.append(int(digits))
            digits = ""
    return out, digits == ""


def voice_key(text):
    return int(text, 16) if is_hex(text, 6) else None


# ---------------------------------------------------------------- drum key names
drum = Ini("drumkey.ini")
for lower, (name, entries) in drum.sections.items():
    for key, value, line in entries:
        where = drum.at(name, line)
        if key.lower() == "basedon":
            if not drum.has(value):
                bad(where, "BasedOn names no section: %s" % value)
            elif drum.get(value, "BasedOn") is not None:
                bad(where, "BasedOn is read one level only, but %s has a base too" % value)
        elif not (key.isdigit() and 0 <= int(key) <= 127):
            bad(where, "drum note key %s is not 0..127" % key)
        elif not value:
            bad(where, "empty sound name")

# ---------------------------------------------------------------- instrument definition
IDL = os.path.join("instrdef", "GM2.idl")
idl = Ini(IDL)
if idl.get("MAIN", "TEST") != "1":
    bad(IDL, "MAIN/TEST is not 1")
sufler = idl.get("MAIN", "SUFLER", "default.pnl")
if not os.path.exists(os.path.join(DATA, "instrdef", sufler)):
    bad(IDL, "SUFLER file instrdef/%s is missing" % sufler)
if not is_hex(idl.get("MAIN", "SYSEKS", "--"), 2):
    bad(IDL, "SYSEKS is not one hexadecimal byte")
reset = parse_resysex(idl.get("MAIN", "RESYSEX", "X"))
if reset is None:
    bad(IDL, "RESYSEX does not parse")
elif reset[-1] != 0xF7 or any(b > 0x7F for b in reset[1:-1]):
    bad(IDL, "RESYSEX is not a system exclusive message ending in F7")
drum_kits = {}
for key, value, line in idl.entries("MAIN"):
    where = idl.at("MAIN", line)
    m = re.fullmatch(r"MSB-(\d+)", key, re.IGNORECASE)
    if m and not 0 <= int(m.group(1)) <= 127:
        bad(where, "bank name for an MSB outside 0..127")
    m = re.fullmatch(r"Key\[(\d+),(\d+)\]", key, re.IGNORECASE)
    if key.lower().startswith("key") and not m:
        bad(where, "drum kit key %s is not Key[bank,program]" % key)
    if m:
        bank, prog = int(m.group(1)), int(m.group(2))
        if bank > 127 * 128 + 127 or prog > 127:
            bad(where, "drum kit address out of range")
        if not drum.has(value):
            bad(where, "kit %s has no section in drumkey.ini" % value)
        drum_kits[(bank, prog)] = value

# voice types
types, msb_type = [], [0] * 128
for k in range(20):
    value = idl.get("VOICETYPE", str(k), "")
    name = value.split(";", 1)[0]
    if not name:
        continue
    if k != len(types):
        bad(IDL, "VOICETYPE keys must run from 0 without gaps (key %d)" % k)
    types.append((k, name))
    rest = value.split(";", 1)[1] if ";" in value else ""
    if rest and not rest.endswith(","):
        bad(IDL, "VOICETYPE %d: last MSB has no ','" % k)
    for part in rest.split(",")[:-1]:
        if not (part.isdigit() and int(part) < 128):
            bad(IDL, "VOICETYPE %d: %s is not an MSB 0..127" % (k, part))
        else:
            msb_type[int(part)] = k
for key, _, line in idl.entries("VOICETYPE"):
    if not (key.isdigit() and int(key) < 20):
        bad(idl.at("VOICETYPE", line), "key %s is not 0..19" % key)


def patch_entries(section):
    out = []
    for key, value, line in idl.entries(section):
        m = re.fullmatch(r"Patch\[(\d+)\]", key, re.IGNORECASE)
        if not m:
            bad(idl.at(section, line), "key %s is not Patch[bank number]" % key)
            continue
        if not idl.has(value):
            bad(idl.at(section, line), "Patch names no section: %s" % value)
        out.append((int(m.group(1)), value))
    return out


lists = set()
for k, name in types:
    if not idl.has(name):
        bad(IDL, "voice type %s has no section" % name)
        continue
    smallest = next((m for m in range(128) if msb_type[m] == k), 0)
    patches = patch_entries(name)
    if smallest * 128 not in [b for b, _ in patches]:
        bad(IDL, "type %s has no family entry Patch[%d]" % (name, smallest * 128))
    for b, s in patches:
        if msb_type[b // 128] != k:
            bad(IDL, "type %s lists bank %d of another type" % (name, b))
        lists.add(s.lower())
banks = {}
for b, s in patch_entries("BANKI"):
    banks[b] = s
    lists.add(s.lower())
if not banks:
    bad(IDL, "BANKI is empty")

voices = {}  # (msb, lsb, program) -> name
for s in sorted(lists):
    if not idl.has(s):
        continue
    s = idl.sections[s][0]
    for key, value, line in idl.entries(s):
        if not (key.isdigit() and 0 <= int(key) <= 127 and str(int(key)) == key):
            bad(idl.at(s, line), "program key %s is not 0..127" % key)
        if not value:
            bad(idl.at(s, line), "empty voice name")
for b, s in banks.items():
    for key, value, _ in idl.entries(s):
        if key.isdigit() and value != "X":
            voices[(b // 128, b % 128, int(key))] = value


def voice_name(msb, lsb, prog):
    return voices.get((msb, lsb, prog))


gm2 = [(l, p) for (m, l, p) in voices if m == 121]
if len(gm2) != 256:
    bad(IDL, "MSB 121 banks hold %d voices, GM2 has 256" % len(gm2))
if len(set(gm2)) != len(gm2):
    bad(IDL, "an LSB and program of MSB 121 named twice")
capital = {p for (l, p) in gm2 if l == 0}
if capital != set(range(128)):
    bad(IDL, "MSB 121 LSB 0 does not hold all 128 programs")
for (l, p) in gm2:
    if p not in capital:
        bad(IDL, "variation 121/%d/%d has no capital voice" % (l, p))
gm2_names = [voices[(121, l, p)] for (l, p) in gm2]
if len(set(n.lower() for n in gm2_names)) != len(gm2_names):
    dup = sorted({n for n in gm2_names if gm2_names.count(n) > 1})
    bad(IDL, "voice names used twice in MSB 121: %s" % ", ".join(dup))
for (bank, prog), kit in drum_kits.items():
    if bank // 128 == 120 and voice_name(120, bank % 128, prog) is None:
        bad(IDL, "kit Key[%d,%d] has no voice in BANKI" % (bank, prog))

for section, width in (("LayerVoice", 6), ("LayerDrum", 4)):
    for key, value, line in idl.entries(section):
        where = idl.at(section, line)
        if not is_hex(key, width):
            bad(where, "key %s is not %d hexadecimal digits" % (key, width))
        layers, closed = parse_layers(value)
        if not closed:
            bad(where, "last layer has no separator after it (it would be lost)")
        if not layers or layers != sorted(set(layers)) or layers[-1] != 127:
            bad(where, "layers must ascend and end at 127")
        if section == "LayerVoice" and is_hex(key, 6):
            v = int(key, 16)
            if voice_name(v >> 16, (v >> 8) & 255, v & 255) is None:
                bad(where, "layers for a voice the map does not have")

ICONS = {0, 1, 5, 11, 17, 22, 23, 25, 28, 31, 34, 39, 49, 53, 56, 62, 63, 67, 72, 74, 82,
         89, 97, 105, 106, 119, 128, 129, 231, 232, 233}
previous = 0x573F00
for key, value, line in idl.entries("IKONY"):
    where = idl.at("IKONY", line)
    k = voice_key(key)
    if k is None:
        bad(where, "key %s is not a voice key" % key)
        continue
    if k <= previous:
        bad(where, "IKONY keys must ascend above 573F00 (%s)" % key)
    previous = max(previous, k)
    if not value.isdigit() or int(value) not in ICONS:
        bad(where, "icon number %s has no picture" % value)
if not idl.entries("IKONY"):
    bad(IDL, "IKONY is empty")

# ---------------------------------------------------------------- prompter
PNL = os.path.join("instrdef", sufler)
pnl = Ini(PNL)
if not pnl.order:
    bad(PNL, "no groups")
for group in pnl.order:
    if not pnl.entries(group):
        bad(PNL, "group %s is empty" % group)
    for key, value, line in pnl.entries(group):
        k = voice_key(key)
        where = pnl.at(group, line)
        if k is None:
            bad(where, "key %s is not a voice key" % key)
            continue
        known = voice_name(k >> 16, (k >> 8) & 255, k & 255)
        if known is None:
            bad(where, "voice %s is not in the voice map" % key)
        elif known != value:
            bad(where, "name %s differs from the voice map's %s" % (value, known))

# ---------------------------------------------------------------- dictionary
dic = Ini("slownik.ini")
if dic.get("MAIN", "TEST") != "1":
    bad("slownik.ini", "MAIN/TEST is not 1")
for n in range(127):
    v = dic.get("ControlChange", str(n))
    if v is None:
        bad("slownik.ini", "ControlChange %d missing" % n)
    elif not is_hex(v, 2):
        bad("slownik.ini", "ControlChange %d = %s is not two hexadecimal digits" % (n, v))
    elif int(v, 16) > 0x7F and int(v, 16) not in (0xF0, 0xF1, 0xFF):
        bad("slownik.ini", "ControlChange %d = %s is neither a value nor F0, F1 or FF" % (n, v))
for key, _, line in dic.entries("ControlChange"):
    if key.upper() != "SIZE" and not (key.isdigit() and int(key) <= 126):
        bad(dic.at("ControlChange", line), "unknown key %s" % key)
size = dic.get("ControlChange", "SIZE")
if size is None or not size.isdigit() or int(size) < 128:
    bad("slownik.ini", "SIZE must be a decimal count of at least 128 ticks")
for n in (0, 7, 10, 32, 71, 72, 73, 74, 91, 93, 94, 1, 5, 11, 64, 65, 66, 67, 75, 76, 77, 78):
    v = dic.get("ControlChange", str(n), "FF")
    if is_hex(v, 2) and int(v, 16) > 0x7F:
        bad("slownik.ini", "controller %d can be marked important but has no value" % n)
for key, value, line in dic.entries("NRPNtoCC"):
    where = dic.at("NRPNtoCC", line)
    if not is_hex(key, 4) or key != key.upper():
        bad(where, "key %s is not four upper-case hexadecimal digits" % key)
    if not is_hex(value, 2) or (int(value, 16) > 0x7F and value.upper() != "FF"):
        bad(where, "value %s is neither a controller nor FF" % value)

# ---------------------------------------------------------------- system exclusive definitions
sx = Ini("defsysex.ini")
if sx.get("MAIN", "TEST") != "1":
    bad("defsysex.ini", "MAIN/TEST is not 1")
if not sx.entries("UNIVERSAL"):
    bad("defsysex.ini", "UNIVERSAL is empty")
for key, value, line in sx.entries("UNIVERSAL"):
    where = sx.at("UNIVERSAL", line)
    parts = value.split(" ")
    if not all(is_hex(p, 2) for p in parts):
        bad(where, "value is not two-digit hexadecimal bytes separated by blanks")
        continue
    data = [int(p, 16) for p in parts]
    if data[-1] != 0xF7 or any(b > 0x7F for b in data[:-1]):
        bad(where, "not data bytes closed by F7")
    if data[0] == 0x7F and len(data) == 7 and data[2:4] not in ([4, 1], [4, 2], [4, 3], [4, 4]):
        bad(where, "7-byte real-time message that is no master control")
    if data[0] == 0x7F and len(data) in (14, 20):
        slot = 1 if len(data) == 14 else 2
        if data[2:9] != [4, 5, 1, 1, 1, 1, slot]:
            bad(where, "global parameter message with a wrong header")
    if data[0] == 0x7E and len(data) == 20 and data[2:4] != [8, 8]:
        bad(where, "20-byte non-real-time message that is no scale/octave tuning")
templates = sx.entries("DRUM")
if not templates:
    bad("defsysex.ini", "DRUM is empty")
for key, value, line in templates:
    where = sx.at("DRUM", line)
    if not re.fullmatch(r"(\d+,)+|,", value):
        bad(where, "template is not key numbers each followed by ','")
    elif any(int(n) > 127 for n in value.split(",") if n):
        bad(where, "template key outside 0..127")

# ---------------------------------------------------------------- Super Revoice settings
rv = Ini("revoice.ini")
for section in ("STOPIEN1", "STOPIEN2", "DRUM"):
    seen = set()
    for key, value, line in rv.entries(section):
        where = rv.at(section, line)
        if not is_hex(key, 6) or int(key, 16) > 127:
            bad(where, "key %s is not a program 000000..00007F" % key)
            continue
        seen.add(int(key, 16))
        if not is_hex(value, 8):
            bad(where, "value %s is not eight hexadecimal digits" % value)
            continue
        v = int(value, 16)
        vol = (v >> 24) - 256 if v >> 24 > 127 else v >> 24
        msb, lsb, prog = (v >> 16) & 255, (v >> 8) & 255, v & 255
        if not -100 <= vol <= 100:
            bad(where, "volume change outside -100..100")
        if msb >= 0x80 or lsb >= 0x80 or prog >= 0x80:
            bad(where, "replacement would not be applied (80 or more)")
        elif voice_name(msb, lsb, prog) is None:
            bad(where, "replacement %02X/%02X/%02X is not in the voice map" % (msb, lsb, prog))
        elif section == "DRUM" and (msb * 128 + lsb, prog) not in drum_kits:
            bad(where, "drum replacement is not a kit")
    if section != "DRUM" and seen != set(range(128)):
        bad("revoice.ini", "%s does not map all 128 programs" % section)
    if section == "DRUM":
        for (bank, prog) in drum_kits:
            if bank == 120 * 128 and prog not in seen:
                bad("revoice.ini", "kit program %d has no DRUM entry" % prog)
g = {k.lower(): v for k, v, _ in rv.entries("GLOBAL")}
for key in ("VOLUME", "DRUMREV", "DRUMCHO", "BASREV", "BASCHO"):
    v = g.get(key.lower())
    if v is None or not is_hex(v, 2) or int(v, 16) > 127:
        bad("revoice.ini", "GLOBAL/%s is not two hexadecimal digits 00..7F" % key)
for key in ("REVERB", "CHORUS"):
    v = g.get(key.lower())
    if v is None or not is_hex(v, 4):
        bad("revoice.ini", "GLOBAL/%s is not four hexadecimal digits" % key)
    elif not int(v[:2], 16) <= int(v[2:], 16) <= 127:
        bad("revoice.ini", "GLOBAL/%s minimum above maximum" % key)
for key in ("VolChck", "RevChck", "ChrChck", "DrumBassChck", "VoiceChck"):
    if g.get(key.lower()) not in ("0", "1"):
        bad("revoice.ini", "GLOBAL/%s is not a boolean" % key)
expected = {"volume": "40", "reverb": "2850", "chorus": "0C20", "drumrev": "24",
            "drumcho": "00", "basrev": "00", "bascho": "0A"}
for key, v in expected.items():
    if key in g and is_hex(g[key]) and int(g[key], 16) != int(v, 16):
        bad("revoice.ini", "GLOBAL/%s is not the default %s" % (key.upper(), v))

for p in problems:
    print(p)
print("%d problem(s)" % len(problems) if problems else "all data files pass")
sys.exit(1 if problems else 0)
