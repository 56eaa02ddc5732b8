#!/usr/bin/python3
"""A small CalDAV client for the calendar tests, standard library and
python3-icalendar only.

  caldav.py mkcalendar URL       make URL a calendar
  caldav.py list URL             one line per event file: HREF ETAG (PROPFIND)
  caldav.py days URL FROM TO     every day an event falls on from FROM to TO
                                 (YYYYMMDD), as "YYYY-MM-DD SUMMARY" lines: the
                                 events the server's calendar-query gives for
                                 the range (REPORT), their rules expanded here
  caldav.py uids URL FROM TO     the UIDs of the events the server itself
                                 finds in the range (REPORT with a time-range)

Every request logs in as test/test (basic authentication; a test's
radicale without authentication makes the user's own folder at the first),
or as the USER:PASSWORD in the environment variable CALDAV_AUTH.
Exit status 1 with the server's answer on standard error when a request
fails.
"""
import base64
import datetime
import os
import sys
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

import icalendar
from dateutil.rrule import rrulestr

AUTH = "Basic " + base64.b64encode(os.environ.get("CALDAV_AUTH", "test:test").encode()).decode()
DAV = "{DAV:}"
CAL = "{urn:ietf:params:xml:ns:caldav}"

MKCALENDAR = b"""<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <set><prop><C:supported-calendar-component-set><C:comp name="VEVENT"/></C:supported-calendar-component-set></prop></set>
</C:mkcalendar>"""

PROPFIND = b"""<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>"""

QUERY = """<?xml version="1.0" encoding="utf-8"?>
<C:calendar-query xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
 <prop><getetag/><C:calendar-data/></prop>
 <C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT">
  <C:time-range start="%sT000000Z" end="%sT000000Z"/>
 </C:comp-filter></C:comp-filter></C:filter>
</C:calendar-query>"""


def request(method, url, body=None, headers=None):
    req = urllib.request.Request(url, data=body, method=method)
    req.add_header("Authorization", AUTH)
    for k, v in (headers or {}).items():
        req.add_header(k, v)
    try:
        with urllib.request.urlopen(req, timeout=30) as resp:
            return resp.read()
    except urllib.error.HTTPError as e:
        sys.stderr.write("%s %s: %d %s\n" % (method, url, e.code, e.read().decode(errors="replace")))
        sys.exit(1)


def responses(url, method, body, depth):
    base = urllib.parse.urlparse(url).path
    out = request(method, url, body, {"Depth": depth, "Content-Type": "application/xml"})
    for resp in ET.fromstring(out).iter(DAV + "response"):
        href = urllib.parse.unquote(resp.find(DAV + "href").text)
        if href.rstrip("/") != base.rstrip("/"):
            yield href.rsplit("/", 1)[-1], resp


def events(url, start, end):
    """The VEVENTs the server gives for the days START to END (exclusive)."""
    for _, resp in responses(url, "REPORT", (QUERY % (start, end)).encode(), "1"):
        data = resp.find(".//" + CAL + "calendar-data")
        for ev in icalendar.Calendar.from_ical(data.text.encode()).walk("VEVENT"):
            yield ev


def day(text):
    return datetime.datetime.strptime(text, "%Y%m%d")


def main(argv):
    cmd, url = argv[1], argv[2]
    if cmd == "mkcalendar":
        request("MKCALENDAR", url, MKCALENDAR, {"Content-Type": "application/xml"})
    elif cmd == "list":
        for href, resp in responses(url, "PROPFIND", PROPFIND, "1"):
            etag = resp.find(".//" + DAV + "getetag")
            print(href, etag.text if etag is not None else "-")
    elif cmd == "days":
        lo, hi = day(argv[3]), day(argv[4])
        for ev in events(url, argv[3], argv[4]):
            start = datetime.datetime.combine(ev.decoded("DTSTART"), datetime.time())
            rule = rrulestr(ev["RRULE"].to_ical().decode(), dtstart=start)
            for d in rule.between(lo, hi, inc=True):
                if d < hi:
                    print(d.date().isoformat(), str(ev["SUMMARY"]))
    elif cmd == "uids":
        for ev in events(url, argv[3], argv[4]):
            print(str(ev["UID"]))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
