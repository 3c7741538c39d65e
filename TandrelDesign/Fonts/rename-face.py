#!/usr/bin/env python3
"""Writes a copy of a font under the design's own face name.

The family, subfamily, full, unique and PostScript names are rewritten so the PostScript name is the
face name; the typographic family names are dropped so every file is a family of its own and a font
asked for by family always resolves to this very file. Copyright, licence and every other name
stay as the source has them.

Usage: rename-face.py SOURCE OUTPUT FACE FAMILY
"""
import logging
import sys

from fontTools.ttLib import TTFont

FAMILY, SUBFAMILY, UNIQUE, FULL, POSTSCRIPT = 1, 2, 3, 4, 6
TYPOGRAPHIC_FAMILY, TYPOGRAPHIC_SUBFAMILY, COMPATIBLE_FULL = 16, 17, 18


def main():
    source, output, face, family = sys.argv[1:5]
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # Lato's old 'created' date is fine
    font = TTFont(source)
    names = font["name"]
    names.names = [n for n in names.names
                   if n.nameID not in (TYPOGRAPHIC_FAMILY, TYPOGRAPHIC_SUBFAMILY, COMPATIBLE_FULL)]
    for nameID in (FAMILY, SUBFAMILY, UNIQUE, FULL, POSTSCRIPT):
        names.removeNames(nameID=nameID)
    for platform in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(family, FAMILY, *platform)
        names.setName("Regular", SUBFAMILY, *platform)
        names.setName(face, UNIQUE, *platform)
        names.setName(family, FULL, *platform)
        names.setName(face, POSTSCRIPT, *platform)
    font.save(output)


if __name__ == "__main__":
    main()
