"""The HTML comparison tool writes its pictures and report only where no
file of its corpus is: the refusals come before any program runs."""
import contextlib
import importlib.util
import io
import os
import tempfile
import unittest
from pathlib import Path
from unittest import mock

COMPARE = Path(__file__).resolve().parents[2] / "tools" / "htmlcompare" / "compare.py"
spec = importlib.util.spec_from_file_location("compare", COMPARE)
compare = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compare)


class CompareTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        self.corpus = self.root / "corpus"
        (self.corpus / "pkg" / "img").mkdir(parents=True)
        (self.corpus / "documents.txt").write_text("pkg/index.html\n")
        (self.corpus / "pkg" / "index.html").write_text("<p>page</p>")
        (self.corpus / "pkg" / "img" / "pkg_index.png").write_bytes(b"the document's own picture")

    def tree(self):
        return {path: path.read_bytes() for path in self.root.rglob("*") if path.is_file()}

    def test_an_output_folder_among_the_corpus_files_is_refused_before_anything_runs(self):
        elsewhere = self.root / "pictures"
        elsewhere.mkdir()
        (elsewhere / "report.txt").write_text("the author's notes")
        (self.corpus / "pkg" / "img" / "notes").symlink_to(elsewhere / "report.txt")
        before = self.tree()
        # The corpus itself, a folder in it, one holding it, and a folder a
        # link deep in the corpus leads to.
        cases = [(self.corpus, "is the corpus"), (self.corpus / "pkg" / "img", "lies in the corpus"),
                 (self.root, "holds the corpus"), (elsewhere, "lies in the output folder")]
        for out, refusal in cases:
            with self.subTest(out=out), mock.patch.object(compare, "CORPUS", self.corpus), \
                    mock.patch.object(compare, "viewer_shot") as viewer, \
                    contextlib.redirect_stderr(io.StringIO()) as errors:
                self.assertEqual(compare.main(["--out", str(out)]), 1)
                self.assertIn(refusal, errors.getvalue())
                viewer.assert_not_called()
                self.assertEqual(self.tree(), before)


if __name__ == "__main__":
    unittest.main()
