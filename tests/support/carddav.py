#!/usr/bin/python3
"""A small CardDAV client for the sync tests, standard library only.

  carddav.py mkcol URL            make URL an address book
  carddav.py list URL             one line per card: HREF ETAG
  carddav.py get URL HREF         the card's bytes on standard output
  carddav.py dump URL DIR         every card into DIR, a file each, named HREF
  carddav.py put URL HREF ETAG    standard input replaces the card (If-Match),
                                  or with ETAG "new" makes a new one
  carddav.py delete URL HREF      removes the card

Every request logs in as test/test (basic authentication), or as the
USER:PASSWORD in the environment variable CARDDAV_AUTH. Exit status 1
with the server's answer on standard error when a request fails.
"""
import base64
import os
import sys
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

AUTH = "Basic " + base64.b64encode(os.environ.get("CARDDAV_AUTH", "test:test").encode()).decode()
DAV = "{DAV:}"

MKCOL = b"""<?xml version="1.0" encoding="utf-8"?>
<mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
 <set><prop><resourcetype><collection/><C:addressbook/></resourcetype></prop></set>
</mkcol>"""

PROPFIND = b"""<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>"""


def request(method, url, body=None, headers=None):
    req = urllib.request.Request(url, data=body, method=method)
    req.add_header("Authorization", AUTH)
    for k, v in (headers or {}).items():
        req.add_header(k, v)
    try:
        with urllib.request.urlopen(req, timeout=30) as resp:
            return resp.status, resp.read()
    except urllib.error.HTTPError as e:
        sys.stderr.write("%s %s: %d %s\n" % (method, url, e.code, e.read().decode(errors="replace")))
        sys.exit(1)


def cards(url):
    """(HREF, ETAG) of every card of the address book."""
    _, body = request("PROPFIND", url, PROPFIND, {"Depth": "1", "Content-Type": "application/xml"})
    base = urllib.parse.urlparse(url).path
    out = []
    for resp in ET.fromstring(body).iter(DAV + "response"):
        href = urllib.parse.unquote(resp.find(DAV + "href").text)
        if href.rstrip("/") == base.rstrip("/"):
            continue
        etag = resp.find(".//" + DAV + "getetag")
        out.append((href.rsplit("/", 1)[-1], etag.text if etag is not None else "-"))
    return out


def main(argv):
    verb, url = argv[1], argv[2]
    if verb == "mkcol":
        request("MKCOL", url, MKCOL, {"Content-Type": "application/xml"})
    elif verb == "list":
        for href, etag in cards(url):
            print(href, etag)
    elif verb == "dump":
        for href, _ in cards(url):
            with open(os.path.join(argv[3], href), "wb") as f:
                f.write(request("GET", urllib.parse.urljoin(url, href))[1])
    elif verb == "get":
        _, body = request("GET", urllib.parse.urljoin(url, argv[3]))
        sys.stdout.buffer.write(body)
    elif verb == "put":
        condition = {"If-None-Match": "*"} if argv[4] == "new" else {"If-Match": argv[4]}
        request("PUT", urllib.parse.urljoin(url, argv[3]), sys.stdin.buffer.read(),
                {"Content-Type": "text/vcard; charset=utf-8", **condition})
    elif verb == "delete":
        request("DELETE", urllib.parse.urljoin(url, argv[3]))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv)
