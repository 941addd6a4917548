#!/usr/bin/env python3
"""Writes the file sets of the native install benchmark and, for each, a
WiX source that installs the same files with Windows Installer (for wixl):

  small   10,000 files of 1 to 8 KB in 100 folders
  large   1 GB in 8 files of 125 MB

usage: make_install_bench.py FOLDER small|large
Writes FOLDER/files/... and FOLDER/package.wxs.
"""
import os
import random
import sys
import uuid

NAMESPACE = uuid.UUID("6f1d3c52-8a57-4b8e-9c11-5e0b1f2a7d40")


def small(rng, root):
    for i in range(10_000):
        folder = os.path.join(root, f"dir{i // 100:03d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"file{i:05d}.dat"), "wb") as out:
            out.write(rng.randbytes(rng.randint(1024, 8192)))


def large(rng, root):
    os.makedirs(root, exist_ok=True)
    for i in range(8):
        with open(os.path.join(root, f"large{i}.bin"), "wb") as out:
            for _ in range(125):
                out.write(rng.randbytes(1_000_000))


def guid(name):
    return str(uuid.uuid5(NAMESPACE, name)).upper()


def write_wxs(root, path):
    """One component per folder, its files in it; sources relative to the
    folder of the .wxs (wixl's working folder)."""
    folders = {}
    for dirpath, _, names in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        if names:
            folders[rel] = sorted(names)
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
             f'<Product Id="*" Name="KfInstallBench" Language="1033" Version="1.0.0.0" '
             f'Manufacturer="Kestrelforge" UpgradeCode="{guid("upgrade")}">',
             '<Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>',
             '<Media Id="1" Cabinet="bench.cab" EmbedCab="yes"/>',
             '<Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder">',
             '<Directory Id="INSTALLDIR" Name="KfInstallBench">']
    refs = []
    file_id = 0
    for n, rel in enumerate(sorted(folders)):
        inner = rel != "."
        if inner:
            lines.append(f'<Directory Id="d{n}" Name="{rel}">')
        lines.append(f'<Component Id="c{n}" Guid="{guid(rel)}">')
        for name in folders[rel]:
            source = os.path.relpath(os.path.join(root, rel, name), os.path.dirname(path))
            lines.append(f'<File Id="f{file_id}" Name="{name}" Source="{source}"/>')
            file_id += 1
        lines.append('</Component>')
        if inner:
            lines.append('</Directory>')
        refs.append(f'<ComponentRef Id="c{n}"/>')
    lines += ['</Directory></Directory></Directory>',
              '<Feature Id="All" Level="1">', *refs, '</Feature>',
              '</Product></Wix>']
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder, kind = sys.argv[1], sys.argv[2]
    rng = random.Random(20261212)
    files = os.path.join(folder, "files")
    {"small": small, "large": large}[kind](rng, files)
    write_wxs(files, os.path.join(folder, "package.wxs"))


if __name__ == "__main__":
    main()
