"""Makes the four interface faces and their notes from the pinned font packages.

Usage: make_fonts.py NODE_MODULES OUT_DIR

Each face is subset to the code points the interface shows, keeping every variation axis,
named instance and layout feature, and written as WOFF2. Source Serif 4 is renamed, because
the SIL Open Font License bars a modified version from using the reserved font name "Source".
The README beside the licence texts is written from what the faces actually cover, so it can
never drift from the files.
"""

import json
import shutil
import sys
from dataclasses import dataclass
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

# The code points the interface shows; anything else falls back to the next family of the stack.
RANGES = [
    (0x0000, 0x007F),
    (0x00A0, 0x00FF),
    (0x0100, 0x017F),
    (0x2000, 0x206F),
    (0x20AC, 0x20AC),
    (0x2190, 0x2193),
    (0x2212, 0x2212),
    (0x2026, 0x2026),
    (0x00B7, 0x00B7),
    (0x2022, 0x2022),
]
WANTED = sorted({cp for lo, hi in RANGES for cp in range(lo, hi + 1)})

# Controls and invisible format characters: no text face draws them, so they are not gaps.
NOT_DRAWN = (
    set(range(0x0000, 0x0020))
    | {0x007F, 0x00AD}
    | set(range(0x200B, 0x2010))
    | set(range(0x2028, 0x202F))
    | set(range(0x2060, 0x2070))
)


@dataclass(frozen=True)
class Face:
    output: str
    source: str
    package: str
    upstream: str
    rename: dict | None = None


READING_SERIF = "Lumeno Reading Serif"

FACES = [
    Face(
        output="HankenGrotesk-Variable-Latin.woff2",
        source="@fontsource-variable/hanken-grotesk/files/hanken-grotesk-latin-wght-normal.woff2",
        package="@fontsource-variable/hanken-grotesk",
        upstream="Hanken Grotesk",
    ),
    Face(
        output="GeistMono-Variable-Latin.woff2",
        source="@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2",
        package="@fontsource-variable/geist-mono",
        upstream="Geist Mono",
    ),
    Face(
        output="LumenoReadingSerif-Variable-Latin.woff2",
        source="source-serif/VAR/SourceSerif4Variable-Roman.ttf",
        package="source-serif",
        upstream="Source Serif 4",
        rename={
            "style": "Regular",
            "full": READING_SERIF,
            "postscript": "LumenoReadingSerif-Regular",
            "prefix": "LumenoReadingSerif",
            "old_prefix": "SourceSerif4Roman",
        },
    ),
    Face(
        output="LumenoReadingSerif-Italic-Variable-Latin.woff2",
        source="source-serif/VAR/SourceSerif4Variable-Italic.ttf",
        package="source-serif",
        upstream="Source Serif 4",
        rename={
            "style": "Italic",
            "full": READING_SERIF + " Italic",
            "postscript": "LumenoReadingSerifItalic-Italic",
            "prefix": "LumenoReadingSerifItalic",
            "old_prefix": "SourceSerif4Italic",
        },
    ),
]

LICENCES = [
    ("@fontsource-variable/hanken-grotesk/LICENSE", "HankenGrotesk-OFL.txt"),
    ("@fontsource-variable/geist-mono/LICENSE", "GeistMono-OFL.txt"),
    ("source-serif/LICENSE.md", "SourceSerif4-OFL.txt"),
]

# Name records that are statements about the original (copyright, trademark, licence) keep
# their words; every other record loses the reserved name.
KEEP_AS_IS = {0, 7, 13, 14}


def subset_face(src: Path) -> TTFont:
    # Every layout feature and every name record stays (the named instances' names live in the
    # name table); the variation tables are kept by the subsetter as they are.
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    # The source's own modification time is kept, so remaking the faces from the same packages
    # gives the same bytes.
    font = TTFont(src, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=WANTED)
    subsetter.subset(font)
    font.flavor = "woff2"
    return font


def rename_reading_serif(font: TTFont, rename: dict) -> None:
    name = font["name"]
    version = font["head"].fontRevision
    for record in name.names:
        if record.nameID in KEEP_AS_IS:
            continue
        text = record.toUnicode()
        text = (
            text.replace(rename["old_prefix"], rename["prefix"])
            .replace("SourceSerif4Variable", rename["prefix"])
            .replace("Source Serif 4 Variable", READING_SERIF)
            .replace("Source Serif 4", READING_SERIF)
        )
        record.string = text
    fixed = {
        1: READING_SERIF,
        2: rename["style"],
        3: f"{version:.3f};LUMENO;{rename['postscript']}",
        4: rename["full"],
        6: rename["postscript"],
        16: READING_SERIF,
        17: rename["style"] if rename["style"] != "Regular" else "Roman",
        25: rename["prefix"],
    }
    for name_id, text in fixed.items():
        name.removeNames(nameID=name_id)
        name.setName(text, name_id, 3, 1, 0x409)
        if name_id in (1, 2, 4, 6):
            name.setName(text, name_id, 1, 0, 0)
    leftovers = [
        r.toUnicode()
        for r in name.names
        if r.nameID not in KEEP_AS_IS and ("Source" in r.toUnicode())
    ]
    if leftovers:
        raise SystemExit(f"reserved name left in {rename['postscript']}: {leftovers[:3]}")


def axes_and_instances(font: TTFont) -> tuple[str, int]:
    fvar = font["fvar"]
    axes = ", ".join(f"{a.axisTag} {a.minValue:g}–{a.maxValue:g}" for a in fvar.axes)
    return axes, len(fvar.instances)


def gaps(font: TTFont) -> list[int]:
    cmap = font.getBestCmap()
    return [cp for cp in WANTED if cp not in cmap and cp not in NOT_DRAWN]


def ranges_text(points: list[int]) -> str:
    if not points:
        return "none"
    runs: list[tuple[int, int]] = []
    for cp in points:
        if runs and runs[-1][1] == cp - 1:
            runs[-1] = (runs[-1][0], cp)
        else:
            runs.append((cp, cp))
    return ", ".join(f"U+{a:04X}" if a == b else f"U+{a:04X}–{b:04X}" for a, b in runs)


def package_version(modules: Path, package: str) -> str:
    return json.loads((modules / package / "package.json").read_text())["version"]


def main() -> None:
    modules, out = Path(sys.argv[1]), Path(sys.argv[2])
    (out / "LICENSES").mkdir(parents=True, exist_ok=True)
    rows = []
    for face in FACES:
        source = TTFont(modules / face.source)
        upstream_version = source["name"].getDebugName(5).split(";")[0]
        source_axes, source_instances = axes_and_instances(source)
        font = subset_face(modules / face.source)
        if face.rename:
            rename_reading_serif(font, face.rename)
        axes, instances = axes_and_instances(font)
        if (axes, instances) != (source_axes, source_instances):
            raise SystemExit(f"{face.output}: variation axes or instances were lost")
        font.save(out / face.output)
        rows.append((face, upstream_version, package_version(modules, face.package), axes, instances, gaps(font), font))
    for src, dest in LICENCES:
        shutil.copyfile(modules / src, out / "LICENSES" / dest)
    (out / "LICENSES" / "README.md").write_text(readme(rows))


def readme(rows) -> str:
    lines = [
        "# The interface faces",
        "",
        "Made by `scripts/make-fonts.sh` from pinned npm packages of the published faces, with",
        "fontTools (`pyftsubset`'s subsetter) from Debian. Every variation axis, named instance and",
        "layout feature of each face is kept; the output is variable WOFF2.",
        "",
        "## Subset",
        "",
        "Each face keeps only these code points (a character outside them, or one a face lacks,",
        "falls back to the next family of the font stack):",
        "",
        ", ".join(f"U+{lo:04X}" if lo == hi else f"U+{lo:04X}–{hi:04X}" for lo, hi in RANGES),
        "",
        "## Faces",
        "",
        "| file | made from | package | axes | named instances |",
        "|---|---|---|---|---|",
    ]
    for face, version, pkg_version, axes, instances, _, _ in rows:
        lines.append(
            f"| `{face.output}` | {face.upstream} {version.replace('Version ', '')} (`{Path(face.source).name}`) "
            f"| `{face.package}@{pkg_version}` | {axes} | {instances} |"
        )
    lines += [
        "",
        "## Naming",
        "",
        "Hanken Grotesk and Geist Mono keep their own names. The two faces made from Source Serif 4",
        f'carry the family name "{READING_SERIF}", because the SIL Open Font License 1.1 bars a',
        'modified version from using the reserved font name "Source". Their PostScript names are',
        "`LumenoReadingSerif-Regular` and `LumenoReadingSerifItalic-Italic`; the unique identifier,",
        "full name, typographic family, variations PostScript prefix and every named instance's",
        "names were renamed with them. The copyright, trademark and licence records are unchanged.",
        "",
        "## Coverage gaps",
        "",
        "Requested code points that a face does not draw (controls and invisible format characters",
        "are not counted):",
        "",
    ]
    for face, _, _, _, _, missing, _ in rows:
        lines.append(f"- `{face.output}`: {ranges_text(missing)}.")
    lines += [
        "",
        "Hanken Grotesk 3.013 and Geist Mono 1.701 are published on npm only as separate",
        "unicode-range subsets of the variable face (latin, latin-ext, ...), which cannot be merged",
        "back into one variable font here; their Latin subset is kept, so most of U+0100–017F",
        "(Latin Extended-A) and the arrows the Latin subset leaves out are missing from those two",
        "faces, as listed above, and fall back to the next family.",
        "",
        "## Licence texts",
        "",
        "Copied unchanged from the packages: `HankenGrotesk-OFL.txt` (from",
        "`@fontsource-variable/hanken-grotesk/LICENSE`), `GeistMono-OFL.txt` (from",
        "`@fontsource-variable/geist-mono/LICENSE`) and `SourceSerif4-OFL.txt` (from",
        "`source-serif/LICENSE.md`).",
        "",
    ]
    return "\n".join(lines)


if __name__ == "__main__":
    main()
