#!/usr/bin/env python3
"""Writes the seed corpus of the profile reader into fuzz/corpus_ini/.

A few profiles shaped like the instrument definitions, the revoice settings
and the dictionary, and the odd files users bring: a byte order mark, other
line ends, no final line end, duplicate names, very long lines, junk. Run
again after changing it; the files are committed.
"""
from pathlib import Path

CORPUS = Path(__file__).resolve().parent / "corpus_ini"

SEEDS = {
    "instrument.idl": b"; instrument definition\r\n\r\n[MAIN]\r\nTEST=1\r\nSUFLER=default.pnl\r\n"
    b"SYSEKS=42\r\nRESYSEX=005126127009003247\r\nMSB-121=GM2\r\n\r\n[BANKI]\r\nPatch[15488]=GM2 Piano\r\n"
    b"\r\n[GM2 Piano]\r\n0=Acoustic Grand Piano\r\n1=Bright Acoustic Piano\r\n",
    "revoice.srv": b"[STOPIEN1]\n000000=00790000\n00000A=0079000A\n[VOLUME]\nON=1\nMIN=-10\nMAX=+7\n"
    b"[DRUM]\n; kits\n7F0000=00780000\n",
    "dictionary.ini": b"[MAIN]\nTEST=yes\n\n[ControlChange]\n; reset values\n0=00\n7=64\n10=40\nSIZE=131\n"
    b"[NRPNtoCC]\n0108=4A\n0109=47\n",
    "bom.ini": b"\xef\xbb\xbf[MAIN]\r\nTEST=1\r\n",
    "cr_only.ini": b"[MAIN]\rTEST=1\rNAME = spaced value \r[Other]\rkey=v\r",
    "no_final_newline.ini": b"[a]\nx=1\ny=true",
    "duplicates.ini": b"[Dup]\nkey=first\nKEY=second\n[dup]\nkey=third\n[Dup]\nother=4\n",
    "odd_lines.ini": b"orphan=before any section\n# hash comment\n[unclosed\n[]\n=no key\nno equals sign\n"
    b"[ spaced ]\n  k  =  v  \n[x]y]\n;c\nk==v=\n\t\v\f\n[num]\nbig=99999999999\nneg=-2147483648\n"
    b"over=2147483648\nhex=FF\nsigned=+-1\n",
    "long_line.ini": b"[long]\nkey=" + b"v" * 5000 + b"\n" + b"[" + b"s" * 3000 + b"]\n" + b"k" * 3000 + b"=1\n",
    "binary.ini": bytes(range(256)) + b"\n[\x00\xff]\n\x00=\x00\n[\x80]\r\n\x01\x02=\x03\r\r\n",
    "empty.ini": b"",
}


def main():
    CORPUS.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (CORPUS / name).write_bytes(data)


if __name__ == "__main__":
    main()
