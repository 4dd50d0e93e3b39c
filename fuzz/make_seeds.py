#!/usr/bin/env python3
"""Writes the seed corpus of the song reader into fuzz/corpus/.

Small valid songs give the fuzzer every kind of record to start from; the
damaged ones reach each error path of the reader at once instead of after
hours of mutation. Run again after changing it; the files are committed.
"""
import struct
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus"


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    return bytes(reversed(out))


def header(fmt=0, tracks=1, ppqn=96, length=6, extra=b""):
    return b"MThd" + struct.pack(">IHHH", length, fmt, tracks, ppqn) + extra


def chunk(tag, body, length=None):
    return tag + struct.pack(">I", len(body) if length is None else length) + body


def meta(delta, kind, data):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(data)) + data


EOT = b"\x00\xff\x2f\x00"
TEMPO = meta(0, 0x51, b"\x07\xa1\x20")
TIMESIG = meta(0, 0x58, b"\x04\x02\x18\x08")
NOTES = b"\x00\x90\x3c\x64" b"\x30\x80\x3c\x40" b"\x00\x90\x3e\x64" b"\x30\x3e\x00"


def song(*bodies, fmt=None, ppqn=96):
    fmt = (0 if len(bodies) == 1 else 1) if fmt is None else fmt
    return header(fmt, len(bodies), ppqn) + b"".join(chunk(b"MTrk", b) for b in bodies)


def seeds():
    s = {}
    # Valid songs.
    s["valid_format0"] = song(TEMPO + TIMESIG + NOTES + EOT)
    s["valid_format1"] = song(TEMPO + TIMESIG + meta(0, 0x03, b"Song") + EOT,
                              b"\x00\xc0\x05" + NOTES + EOT,
                              b"\x00\xc9\x00\x00\x99\x24\x7f\x18\x24\x00" + EOT)
    s["running_status"] = song(b"\x00\x91\x40\x50\x10\x43\x50\x10\x47\x50"
                               b"\x20\x40\x00\x00\x43\x00\x00\x47\x00" + EOT)
    s["all_channel_kinds"] = song(b"\x00\x82\x3c\x10\x00\xa2\x3c\x20\x00\xb2\x07\x64"
                                  b"\x00\xc2\x10\x00\xd2\x30\x00\xe2\x00\x40\x00\xe2\x7f\x7f" + EOT)
    s["sysex"] = song(b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7" b"\x00\xf0\x00"
                      b"\x00\xf0\x08\x43\x10\x4c\x00\x00\x7e\x00\xf7" + NOTES + EOT)
    s["meta_events"] = song(meta(0, 0x00, b"\x00\x01") + meta(0, 0x01, b"text") + meta(0, 0x02, b"(c)")
                            + meta(0, 0x03, b"name") + meta(0, 0x04, b"piano") + meta(0, 0x06, b"Intro")
                            + meta(0, 0x07, b"cue") + meta(0, 0x20, b"\x00") + meta(0, 0x21, b"\x00")
                            + meta(0, 0x54, b"\x60\x00\x00\x00\x00") + meta(0, 0x59, b"\xfe\x01")
                            + meta(0, 0x7f, b"\x42\x7b\x00") + meta(0, 0x60, b"") + EOT)
    lyric = b"".join(meta(0, 0x05, syl) + b"\x00\x90" + bytes([k, 0x60]) + b"\x30\x90" + bytes([k, 0])
                     for syl, k in ((b"\\Hap", 60), (b"py ", 62), (b"day/", 64)))
    s["lyrics"] = song(TEMPO + meta(0, 0x01, b"@KMIDI KARAOKE FILE") + EOT, lyric + EOT)
    s["style"] = (song(TEMPO + TIMESIG + meta(0, 0x06, b"SFF1") + meta(0, 0x06, b"Main A") + NOTES + EOT)
                  + chunk(b"CASM", chunk(b"CSEG", chunk(b"Sdec", b"Main A") + chunk(b"Ctab", bytes(21))))
                  + chunk(b"OTSc", chunk(b"MTrk", meta(0, 0x03, b"OTS 1") + EOT))
                  + chunk(b"FNRc", b"\x00\x01\x02\x03"))
    s["header_length_10"] = header(0, 1, 96, 10, b"\x00\x00\x00\x00") + chunk(b"MTrk", NOTES + EOT)
    s["ppqn_zero"] = song(TIMESIG + NOTES + EOT, ppqn=0)
    s["ppqn_smpte"] = song(NOTES + EOT, ppqn=0xE728)
    s["big_deltas"] = song(b"\xff\xff\xff\x7f\x90\x3c\x40" b"\xff\xff\xff\x7f\x3c\x00" + EOT,
                           b"\x00\x90\x3e\x40\xff\xff\xff\x7f\x3e\x00" + EOT)
    s["empty_track"] = song(EOT, EOT)
    s["no_tracks"] = header(0, 0, 96) + b"\x00" * 8

    # Damaged files.
    s["empty"] = b""
    s["not_midi"] = b"RIFF\x00\x00\x00\x04RMID"
    s["header_truncated"] = b"MThd\x00\x00\x00\x06\x00\x01"
    s["header_length_huge"] = header(0, 1, 96, 0xFFFFFFFF) + chunk(b"MTrk", NOTES + EOT)
    s["header_length_short"] = header(0, 1, 96, 2) + chunk(b"MTrk", NOTES + EOT)
    s["track_beyond_file"] = header(0, 1, 96) + chunk(b"MTrk", NOTES + EOT, length=0x1000)
    s["track_length_3"] = header(0, 2, 96) + chunk(b"MTrk", b"\x00\xff\x2f") + chunk(b"MTrk", NOTES + EOT)
    s["missing_end"] = song(TEMPO + NOTES)
    s["data_after_end"] = song(NOTES + EOT + b"\x00\x90\x3c\x40\x10\x3c\x00")
    s["end_length_1"] = song(NOTES + b"\x00\xff\x2f\x01\x00")
    s["starts_running_status"] = song(b"\x00\x3c\x40\x10\x3c\x00" + EOT, NOTES + EOT)
    s["status_f7"] = song(NOTES + b"\x00\xf7\x02\x43\x10" + EOT)
    s["status_f8"] = song(b"\x00\x90\x3c\x40\x00\xf8\x10\x3c\x00" + EOT)
    s["vlq_5_bytes"] = song(b"\x81\x80\x80\x80\x00\x90\x3c\x40" b"\xff\xff\xff\xff\x7f\x3c\x00" + EOT)
    s["meta_beyond_track"] = song(NOTES + b"\x00\xff\x05\x40la" + EOT)
    s["sysex_beyond_track"] = song(NOTES + b"\x00\xf0\xff\xff\xff\x7f\x7e\x7f")
    s["cut_in_message"] = song(NOTES + b"\x00\x90\x3c")
    s["cut_in_delta"] = song(NOTES + b"\x81\x80")
    s["cut_in_meta"] = song(NOTES + b"\x00\xff")
    s["data_byte_high"] = song(b"\x00\x90\xbc\xc0\x00\xe0\xff\xff" + EOT)
    s["format2"] = song(NOTES + EOT, NOTES + EOT, fmt=2)
    s["garbage_between_chunks"] = (header(1, 2, 96) + chunk(b"MTrk", NOTES + EOT) + b"\x00junk\xffMTr"
                                   + chunk(b"MTrk", TEMPO + EOT) + b"trailing")
    s["style_casm_beyond_file"] = song(NOTES + EOT) + chunk(b"CASM", b"CSEG", length=0x7FFFFFFF)
    s["track_count_wrong"] = header(1, 5, 96) + chunk(b"MTrk", NOTES + EOT)
    return s


def main():
    CORPUS.mkdir(exist_ok=True)
    for old in CORPUS.glob("*.mid"):
        old.unlink()
    corpus = seeds()
    for name, data in corpus.items():
        (CORPUS / (name + ".mid")).write_bytes(data)
    print(f"{len(corpus)} seeds in {CORPUS}")


if __name__ == "__main__":
    main()
