#!/usr/bin/python3
"""Writes the app's bundled Latin face: the non-CJK part of one face of the
system's CJK collection, under the app's own family name.

  latin_face.py <collection.ttc> <face family> <new family> <output.otf>

The app draws every language with the CJK collection's face, whose Latin,
Greek and Cyrillic glyphs are what its Latin text looks like. Opening that
collection costs a large face (65,535 glyphs: its charstring index, cmap and
layout tables) per weight before anything is drawn; this subset has the same
outlines, hints, metrics and layout features for the scripts the interface
shows outside Chinese, Japanese and Korean, so a page in those languages
never opens the collection and looks the same. Characters it lacks fall back
to the collection itself, which follows it in the app's font list.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# Latin (with IPA and combining marks), Greek, Cyrillic, Latin Extended
# Additional (Vietnamese), punctuation, super- and subscripts, currency,
# letterlike symbols, number forms, arrows, mathematical operators, enclosed
# alphanumerics, geometric shapes, miscellaneous symbols and dingbats, the
# Latin ligatures and the replacement character.
UNICODE_RANGES = [
    (0x0000, 0x052F),
    (0x1E00, 0x1EFF),
    (0x2000, 0x22FF),
    (0x2460, 0x24FF),
    (0x25A0, 0x27BF),
    (0xFB00, 0xFB06),
    (0xFFFD, 0xFFFD),
]


def face_index(collection, family):
    for index, face in enumerate(collection.fonts):
        if face["name"].getDebugName(1) == family:
            return index
    sys.exit(f"latin_face: {family!r} is not a face of the collection")


def rename(font, family):
    """Sets the family, full and PostScript names; keeps the style name."""
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    full = family if style == "Regular" else f"{family} {style}"
    # Typographic family/subfamily names would override the family for
    # fontconfig; this face has the plain four-style naming only.
    names.names = [record for record in names.names if record.nameID not in (16, 17, 21, 22)]
    for record in names.names:
        if record.nameID == 1:
            record.string = family
        elif record.nameID == 4:
            record.string = full
        elif record.nameID == 6:
            record.string = postscript
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    for key, value in (("FamilyName", family), ("FullName", full)):
        if hasattr(top, key):
            setattr(top, key, value)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, family, new_family, output = sys.argv[1:]
    collection = TTCollection(source, lazy=False)
    font = collection.fonts[face_index(collection, family)]
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    options.recalc_bounds = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[code for first, last in UNICODE_RANGES for code in range(first, last + 1)])
    subsetter.subset(font)
    rename(font, new_family)
    font.save(output)


if __name__ == "__main__":
    main()
