"""The check a tool makes before it writes into or clears an output folder
beside a tree it reads: the author's files are never in the output's way.
The tree's own folders are followed through links, as a copy follows them,
so that a link at any depth counts as much as one at the top.
"""
import os


class ApartError(Exception):
    pass


def entries_below(folder):
    """Every entry below Folder at any depth, those of the folders its links
    lead to included. A link to a folder it lies in, through its own
    folders or those of other links, is refused: a copy would follow it
    without end."""
    for place, folders, files in os.walk(folder, followlinks=True):
        for name in folders:
            path = os.path.join(place, name)
            if os.path.islink(path):
                way = os.path.relpath(place, folder).split(os.sep)
                chain = [os.path.join(folder, *way[:depth]) for depth in range(len(way) + 1)]
                if any(lies_in(step, path) for step in chain):
                    raise ApartError("%s leads back to a folder it lies in: a copy would follow it without end"
                                     % path)
        for name in folders + files:
            yield os.path.join(place, name)


def lies_in(path, folder):
    real_folder = os.path.realpath(folder)
    return os.path.commonpath([os.path.realpath(path), real_folder]) == real_folder


def check_folders_apart(source, out, source_name, out_name):
    """An OUT that is the source, lies in it or holds it would lose the
    author's files to what the tool writes or clears there."""
    real_source, real_out = os.path.realpath(source), os.path.realpath(out)
    common = os.path.commonpath([real_source, real_out])
    if common in (real_source, real_out):
        where = "is" if real_source == real_out else "lies in" if common == real_source else "holds"
        raise ApartError("%s %s %s %s %s: choose a folder apart from the source"
                         % (out_name, out, where, source_name, source))


def check_read_apart(paths, out, out_name):
    """A file the tool reads that lies in OUT, by its name or through a link,
    would be the one the tool replaced or removed there a moment before."""
    for path in paths:
        if lies_in(path, out):
            raise ApartError("%s lies in %s %s, which the run rewrites: keep what it reads apart from it"
                             % (path, out_name, out))


def check_tree_apart(source, out, source_name, out_name):
    """Both checks, the second for every entry of the tree at any depth."""
    check_folders_apart(source, out, source_name, out_name)
    check_read_apart(entries_below(source), out, out_name)
