#!/usr/bin/env python3
"""Runs a test program with Debian's nginx serving on a free port of
127.0.0.1, started with a configuration of its own in a temporary folder
(its prefix, pid file, temporary paths and logs there; no daemon, no master
process) and stopped at the end:

  /files/NAME          the files of html/files: doc.bin (4 MiB), change.bin
                       (4 MiB) and café.bin (100,000 bytes)
  /limited/doc.bin     one request a minute: the next gets nginx's 503 page
  /chain/1             302 to /chain/2, which is a 301 to /files/café.bin
                       (the name's UTF-8 as it is in the Location)
  /moved/NAME          302 to /files/NAME, on the connection kept
  /loop/self           302 to itself, for ever
  /loop/named          307 to /loop/numbered under the host name localhost,
                       which is a 301 back to /loop/named under 127.0.0.1
  /private/doc.bin     Basic authentication: user "carol", password
                       "p/ss w%rd"
  /filtered/page.txt   through a filter: no length, chunked to HTTP/1.1

The program learns the port from KF_NGINX_PORT and the folder (html/ and
access.log in it) from KF_NGINX_DIR; where nginx is not installed it gets
only KF_NGINX_MISSING, which says so.

Usage: nginx_server.py COMMAND [ARGS...]; exits with COMMAND's code."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

CONFIG = """daemon off;
master_process off;
pid {dir}/nginx.pid;
error_log {dir}/error.log;
events {{ worker_connections 64; }}
http {{
    access_log {dir}/access.log;
    client_body_temp_path {dir}/temp/body;
    proxy_temp_path {dir}/temp/proxy;
    fastcgi_temp_path {dir}/temp/fastcgi;
    uwsgi_temp_path {dir}/temp/uwsgi;
    scgi_temp_path {dir}/temp/scgi;
    types {{ text/plain txt; }}
    default_type application/octet-stream;
    limit_req_zone $uri zone=once:1m rate=1r/m;
    server {{
        listen 127.0.0.1:{port};
        root {dir}/html;
        location /limited/ {{ limit_req zone=once; alias {dir}/html/files/; }}
        location = /chain/1 {{ return 302 /chain/2; }}
        location = /chain/2 {{ return 301 /files/caf\u00e9.bin; }}
        location /moved/ {{ rewrite ^/moved/(.*)$ /files/$1 redirect; }}
        location = /loop/self {{ return 302 /loop/self; }}
        location = /loop/named {{ return 307 http://localhost:{port}/loop/numbered; }}
        location = /loop/numbered {{ return 301 http://127.0.0.1:{port}/loop/named; }}
        location /private/ {{ auth_basic "kf"; auth_basic_user_file {dir}/htpasswd; alias {dir}/html/files/; }}
        location /filtered/ {{ sub_filter "a" "b"; sub_filter_once off; sub_filter_types *; }}
    }}
}}
"""


def document(count, seed):
    return bytes((i * seed + i // 251) % 256 for i in range(count))


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def prepare(folder, port):
    for sub in ("html/files", "html/filtered", "temp"):
        os.makedirs(os.path.join(folder, sub))
    files = os.path.join(folder, "html", "files")
    with open(os.path.join(files, "doc.bin"), "wb") as out:
        out.write(document(4 << 20, 7))
    with open(os.path.join(files, "change.bin"), "wb") as out:
        out.write(document(4 << 20, 13))
    with open(os.path.join(files, "caf\u00e9.bin"), "wb") as out:
        out.write(document(100000, 3))
    with open(os.path.join(folder, "html", "filtered", "page.txt"), "wb") as out:
        out.write(b"banana " * 10000)
    with open(os.path.join(folder, "htpasswd"), "w") as out:
        out.write("carol:{PLAIN}p/ss w%rd\n")
    with open(os.path.join(folder, "nginx.conf"), "w", encoding="utf-8") as out:
        out.write(CONFIG.format(dir=folder, port=port))


def wait_until_listening(port, server):
    for _ in range(200):
        if server.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def main(argv):
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx") else None)
    if not nginx:
        env = dict(os.environ, KF_NGINX_MISSING="nginx is not installed (Debian's package nginx)")
        return subprocess.run(argv[1:], env=env).returncode
    folder = tempfile.mkdtemp(prefix="kf-nginx-")
    port = free_port()
    prepare(folder, port)
    server = subprocess.Popen([nginx, "-p", folder, "-c", os.path.join(folder, "nginx.conf"),
                               "-e", os.path.join(folder, "error.log")])
    try:
        if not wait_until_listening(port, server):
            with open(os.path.join(folder, "error.log")) as log:
                sys.stderr.write("nginx did not start:\n" + log.read())
            return 1
        env = dict(os.environ, KF_NGINX_PORT=str(port), KF_NGINX_DIR=folder)
        return subprocess.run(argv[1:], env=env).returncode
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
