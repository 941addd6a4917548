"""An "Edit XML File" of one element keeps every other value of the file as
a standard parser reads it. The package fixtures/packages/xml-round-trip
gives r\\e of each document an attribute n="v" under Wine; python's
xml.dom.minidom reads every document before and after, node by node.

Arguments: the source folder and the package folder."""
import os
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

# Values a reader normalises (TAB, LF and CR in attributes, CR in text), held
# as references and as literal characters, beside the markup characters,
# both quote kinds, CDATA, comments and instructions.
DOCUMENTS = [
    b'<r a="1&#10;2"><e/></r>',
    b'<r a="x&#9;y" b="x&#13;y" c="x&#13;&#10;y" d="tab\tliteral" f="lf\nliteral" g="crlf\r\nliteral"'
    b' h=" &#32;&#10; "><e/></r>',
    b"<r><t>a&#13;b</t><u>c&#13;&#10;d</u><w>e\r\nf</w><x>g\rh</x><y>&#10;&#9;i&#13;</y>\r\n  <e/>\r\n</r>\r\n",
    b"<r a='say \"hi\"' b=\"it's\" c=\"&quot;&apos;&lt;&gt;&amp;\"><e/>"
    b"<t>\"quoted\" 'single' &lt;tag&gt; ]]&gt; &amp; a>b</t></r>",
    b'<?xml version="1.0" encoding="utf-8"?>\r\n<!-- top\r\nof file -->\r\n<r>'
    b"<![CDATA[<raw> & \"x\"\r\nline ]]]]><![CDATA[>]]><?pi data\r\nhere?><!-- in\rside --><e/></r>\r\n",
    '<?xml version="1.0" encoding="iso-8859-1"?><r a="caf\u00e9&#x20AC;&#13;"><e/><t>\u00e9\t&#x20AC;&#13;</t></r>'
    .encode("latin-1"),
]
# Edited without the file's white space and laid out anew: only the
# white space between elements may change.
LAID_OUT = b'<r>\r\n  <v a="&#9;x">&#10;x&#9;</v>\r\n  <w>&#13;</w><e/>\r\n</r>'


def reading(node, layout=False):
    """What a standard parser reads of a node and all below it, in order;
    with Layout, text of literal white space alone between elements too."""
    attributes = sorted(node.attributes.items()) if node.attributes else []
    value = node.nodeValue if node.nodeType != node.PROCESSING_INSTRUCTION_NODE else (node.target, node.data)
    children = [child for child in node.childNodes
                if layout or child.nodeType != child.TEXT_NODE or child.data.strip(" \r\n\t")
                or len(node.childNodes) == 1]
    return (node.nodeType, node.nodeName, value, attributes, [reading(child, layout) for child in children])


class XmlRoundTripTest(unittest.TestCase):
    def test_an_edit_keeps_every_other_value(self):
        with tempfile.TemporaryDirectory() as work:
            for number, document in enumerate(DOCUMENTS + [LAID_OUT], 1):
                with open(os.path.join(work, "%d.xml" % number), "wb") as f:
                    f.write(document)
            run = subprocess.run([os.path.join(SOURCE, "scripts", "wine-run"), os.path.join(PACKAGE, "setup.exe"),
                                  "/s", "WORK=Z:" + work.replace("/", "\\")],
                                 capture_output=True, text=True, timeout=300)
            self.assertEqual(run.returncode, 0, run.stderr)
            for number, document in enumerate(DOCUMENTS + [LAID_OUT], 1):
                with self.subTest(document=document):
                    expected = xml.dom.minidom.parseString(document)
                    expected.getElementsByTagName("e")[0].setAttribute("n", "v")
                    with open(os.path.join(work, "%d.xml" % number), "rb") as f:
                        edited = f.read()
                    layout = document != LAID_OUT
                    self.assertEqual(reading(xml.dom.minidom.parseString(edited), layout), reading(expected, layout),
                                     edited)


if __name__ == "__main__":
    SOURCE, PACKAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
