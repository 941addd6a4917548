#!/usr/bin/python3
"""Renders the documents of the corpus with the viewer and with a browser at
the same size and writes each pair side by side, with a third panel that
marks the pixels where they differ, so that anyone can look.

    tools/htmlcompare/compare.py [--out DIR] [--only TEXT] [--size WxH]

The viewer's half is build/win64/tools/htmlshot.exe under scripts/wine-run
(build it first: ninja -C build/win64 htmlshot); the browser is Debian's
chromium, headless (the corpus carries no
scripts: its pages read the same with scripts off). Needs python3-pil. Writes OUT/NAME.png
per document and OUT/report.txt with the share of differing pixels; the
figure is a hint where to look, not a verdict: the viewer's defaults are not
a modern browser's.
"""
import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CORPUS = HERE / "corpus"
sys.path.insert(0, str(HERE.parent))
import folders_apart  # noqa: E402


def documents():
    """The documents named in corpus/documents.txt, one path a line."""
    for line in (CORPUS / "documents.txt").read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            yield CORPUS / line


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def viewer_shot(document, png, size, build):
    program = build / "tools" / "htmlshot.exe"
    result = subprocess.run(
        [str(ROOT / "scripts" / "wine-run"), str(program), wine_path(document), wine_path(png), str(size[0]),
         str(size[1])], capture_output=True, timeout=120)
    return result.returncode


# Debian's launcher script (/usr/bin/chromium) fails its memory check on
# machines with much memory; the program itself runs.
CHROMIUM = "/usr/lib/chromium/chromium" if Path("/usr/lib/chromium/chromium").exists() else "chromium"


def browser_shot(document, png, size):
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--hide-scrollbars",
             f"--user-data-dir={profile}",
             f"--window-size={size[0]},{size[1]}", f"--screenshot={png}", document.as_uri()],
            capture_output=True, timeout=120)


def difference(left, right):
    """A picture of the differing pixels (red on grey) and their share."""
    from PIL import Image, ImageChops
    right = right.resize(left.size)
    delta = ImageChops.difference(left.convert("RGB"), right.convert("RGB")).convert("L")
    mask = delta.point(lambda value: 255 if value > 40 else 0)
    differing = sum(1 for value in mask.getdata() if value)
    picture = Image.blend(left.convert("RGB"), Image.new("RGB", left.size, "white"), 0.8)
    picture.paste(Image.new("RGB", left.size, (220, 0, 0)), mask=mask)
    return picture, differing / (left.size[0] * left.size[1])


def side_by_side(name, viewer, browser, diff, share):
    from PIL import Image, ImageDraw
    width, height = viewer.size
    sheet = Image.new("RGB", (3 * width + 20, height + 24), "white")
    for index, panel in enumerate((viewer, browser.resize(viewer.size), diff)):
        sheet.paste(panel.convert("RGB"), (index * (width + 10), 24))
    ImageDraw.Draw(sheet).text(
        (4, 4), f"{name}: viewer | browser | differing pixels {share:.1%}", fill="black")
    return sheet


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "htmlcompare")
    parser.add_argument("--only", default="", help="only the documents whose path contains this text")
    parser.add_argument("--size", default="1024x1000")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "win64")
    args = parser.parse_args(argv)
    size = tuple(int(part) for part in args.size.split("x"))
    # The pictures and the report go where no file of the corpus is.
    try:
        folders_apart.check_tree_apart(CORPUS, args.out, "the corpus", "the output folder")
    except folders_apart.ApartError as e:
        print("compare.py: %s" % e, file=sys.stderr)
        return 1
    from PIL import Image
    args.out.mkdir(parents=True, exist_ok=True)
    lines = []
    for document in documents():
        relative = document.relative_to(CORPUS)
        if args.only not in str(relative):
            continue
        name = str(relative).replace(os.sep, "_").rsplit(".", 1)[0]
        viewer_png, browser_png = args.out / f"{name}.viewer.png", args.out / f"{name}.browser.png"
        status = viewer_shot(document, viewer_png, size, args.build)
        browser_shot(document, browser_png, size)
        if not viewer_png.exists() or not browser_png.exists():
            lines.append(f"{relative}: no picture (viewer exit code {status})")
            print(lines[-1], file=sys.stderr)
            continue
        viewer, browser = Image.open(viewer_png), Image.open(browser_png)
        diff, share = difference(viewer, browser)
        side_by_side(str(relative), viewer, browser, diff, share).save(args.out / f"{name}.png")
        viewer_png.unlink()
        browser_png.unlink()
        lines.append(f"{relative}: {share:.1%} of the pixels differ" +
                     ("" if status == 0 else f" (viewer exit code {status})"))
        print(lines[-1])
    (args.out / "report.txt").write_text("\n".join(lines) + "\n")
    print(f"pairs and report.txt in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
