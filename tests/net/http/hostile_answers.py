"""Answers written to break an HTTP client, shared by the loopback servers.

answer(sock, name) sends the answer NAME to a request already read and
returns when it has sent all of it, or when the client went away (the
endless ones end only then):
  endless-after    a 5-byte document ("hello"), then bytes for ever
  lf-flood         the same document, then 64 MiB of line feeds
  two-lengths      "Content-Length: 2000" then "Content-Length: 1000"
  bad-length       a length that is no number, and a body until the close
  listed-length    a list of two different lengths
  repeated-length  the length 5 given three times: a valid document
  te-foo-chunked   "Transfer-Encoding: foo, chunked" and a chunked body
  te-and-length    chunked and a Content-Length
  chunk-0x         a chunk size line "0x10"
  chunk-zeros      the document in a chunk whose size has sixteen digits,
                   leading zeros ("0000000000000005")
  chunk-longer     a chunk with more data than its size
  trickle          a header sent one byte at a time, for ever
  endless-chunked  chunks for ever
  chunked-100k     a chunked document of 100,000 bytes
  petabyte-length  "Content-Length: 2^50", then 1 MiB and the close"""
import time

DOCUMENT = b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"
CHUNKED = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"

FIXED = {
    "two-lengths": b"HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nContent-Length: 1000\r\n\r\n" + b"z" * 2000,
    "bad-length": b"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nuntil the close",
    "listed-length": b"HTTP/1.1 200 OK\r\nContent-Length: 5, 15\r\n\r\nhello, and more",
    "repeated-length": b"HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\nContent-Length: 5\r\n\r\nhello",
    "te-foo-chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: foo, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    "te-and-length": CHUNKED + b"Content-Length: 5\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    "chunk-0x": CHUNKED + b"\r\n0x10\r\n0123456789abcdef\r\n0\r\n\r\n",
    "chunk-longer": CHUNKED + b"\r\n5\r\nhello, world\r\n0\r\n\r\n",
    "chunk-zeros": CHUNKED + b"\r\n0000000000000005\r\nhello\r\n0\r\n\r\n",
    "petabyte-length": b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % (1 << 50) + b"p" * (1 << 20),
}
NAMES = set(FIXED) | {"endless-after", "lf-flood", "trickle", "endless-chunked", "chunked-100k"}


def answer(sock, name):
    try:
        if name in FIXED:
            sock.sendall(FIXED[name])
        elif name == "endless-after":
            sock.sendall(DOCUMENT)
            while True:
                sock.sendall(b"x" * 65536)
        elif name == "lf-flood":
            sock.sendall(DOCUMENT)
            for _ in range(64):
                sock.sendall(b"\n" * (1 << 20))
        elif name == "trickle":
            for byte in b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Slow: ":
                sock.sendall(bytes([byte]))
                time.sleep(0.02)
            while True:
                sock.sendall(b"s")
                time.sleep(0.02)
        elif name == "chunked-100k":
            sock.sendall(CHUNKED + b"\r\n" + b"4000\r\n" + b"k" * 0x4000 + b"\r\n")
            for _ in range(5):
                sock.sendall(b"4000\r\n" + b"k" * 0x4000 + b"\r\n")
            sock.sendall(b"6a0\r\n" + b"k" * 0x6a0 + b"\r\n0\r\n\r\n")
        elif name == "endless-chunked":
            sock.sendall(CHUNKED + b"\r\n")
            while True:
                sock.sendall(b"1000\r\n" + b"c" * 4096 + b"\r\n")
                time.sleep(0.005)
    except (ConnectionError, OSError):
        pass
