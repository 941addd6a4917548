#!/usr/bin/env python3
"""Makes the web build packages of the web media tests and the block
archives their mirror serves.

Usage: make_web_packages.py SOURCE OUT SIGNED_DLL ESCAPING_7Z mkpackage-arguments...

OUT/packages/NAME       SOURCE/setup.kfs with values appended, and the
                        pages of SOURCE/forms, for NAME:
  web-digest   with the block Block1 (Block1\\0000000A\\1\\a.txt, "web block
               file", g.txt, "kept in the data folder", and b.bin), which
               mkpackage packs and whose digest it records
  web-nosources  the same, a build that keeps no sources (its downloads go
               at the end of the run)
  web-plain    nothing recorded and no signer named (an unauthenticated build)
  web-signer   a certificate pinned as the signer that signed nothing here
  web-badmark  with a block Block1 that holds a folder named like the
               revision code, where the block's completion mark goes
  web-twoblocks  like web-digest, but a block Help is declared after Block1,
               before the lines of Block1 (unchecked, which the package
               tool would refuse)
  web-escape   records as Block1's the digest of ESCAPING_7Z, an archive
               whose member "..\\evil.txt" would lie outside its folder
OUT/blocks/Block1.7zip  the block web-digest records
OUT/blocks/BadMark.7zip the block web-badmark records
OUT/blocks/NoSources.7zip the block web-nosources records
OUT/blocks/Signed.7zip  a signed library in place of an archive
OUT/blocks/Escape.7zip  ESCAPING_7Z, the block web-escape records"""
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def write_block(package, exist_ok=False):
    folder = os.path.join(package, "blocks", "Block1", "0000000A", "1")
    os.makedirs(folder, exist_ok=exist_ok)
    with open(os.path.join(folder, "a.txt"), "w") as f:
        f.write("web block file")
    with open(os.path.join(folder, "g.txt"), "w") as f:
        f.write("kept in the data folder")
    # Incompressible bytes, so that a download cut off half-way leaves
    # enough to resume from.
    with open(os.path.join(folder, "b.bin"), "wb") as f:
        f.write(random.Random(1).randbytes(200000))


def write_bad_mark_block(package, script):
    """A block whose unpacked folder has a folder where its completion mark
    (a file named like the revision code) must go."""
    revision = re.search(r"^revision = (\S+)", script, re.M).group(1)
    folder = os.path.join(package, "blocks", "Block1", revision)
    os.makedirs(folder)
    with open(os.path.join(folder, "in.txt"), "w") as f:
        f.write("in the way")
    write_block(package, exist_ok=True)


def declare_help_after_block1(script):
    """Both blocks declared at the top: the install lines of Block1 follow
    the declaration of Help."""
    script = script.replace("Web Media Block: Block1 | $MIRROR$\n",
                            "Web Media Block: Block1 | $MIRROR$\nWeb Media Block: Help | $MIRROR$\n")
    return script.replace("    @media Block1\n", "    @media Block1\n    @unchecked\n")


def main():
    source, out, signed, escaping = sys.argv[1:5]
    mkpackage = sys.argv[5:]
    blocks = os.path.join(out, "blocks")
    os.makedirs(blocks, exist_ok=True)
    shutil.copyfile(signed, os.path.join(blocks, "Signed.7zip"))
    shutil.copyfile(escaping, os.path.join(blocks, "Escape.7zip"))
    escaping_digest = hashlib.sha256(open(escaping, "rb").read()).hexdigest()
    variants = {"web-digest": "", "web-plain": "", "web-signer": "vryntfx = %s\n" % ("ab" * 32), "web-badmark": "",
                "web-nosources": "[constants]\nCACHESOURCES = FALSE\n", "web-twoblocks": "",
                "web-escape": "sha256:Block1 = %s\n" % escaping_digest}
    script = open(os.path.join(source, "setup.kfs"), encoding="utf-8").read()
    for name, values in variants.items():
        with tempfile.TemporaryDirectory() as package:
            shutil.copytree(os.path.join(source, "forms"), os.path.join(package, "forms"))
            if name in ("web-digest", "web-nosources", "web-twoblocks"):
                write_block(package)
            if name == "web-badmark":
                write_bad_mark_block(package, script)
            with open(os.path.join(package, "setup.kfs"), "w", encoding="utf-8") as f:
                f.write((declare_help_after_block1(script) if name == "web-twoblocks" else script) + values)
            target = os.path.join(out, "packages", name)
            shutil.rmtree(target, ignore_errors=True)
            subprocess.run([sys.executable] + mkpackage[:1] + [package, target] + mkpackage[1:], check=True)
    shutil.copyfile(os.path.join(out, "packages", "web-digest", "blocks", "Block1.7zip"),
                    os.path.join(blocks, "Block1.7zip"))
    shutil.copyfile(os.path.join(out, "packages", "web-badmark", "blocks", "Block1.7zip"),
                    os.path.join(blocks, "BadMark.7zip"))
    shutil.copyfile(os.path.join(out, "packages", "web-nosources", "blocks", "Block1.7zip"),
                    os.path.join(blocks, "NoSources.7zip"))


if __name__ == "__main__":
    main()
