#!/bin/bash
# `cmake --install` into a fresh prefix: the system layout, every name the bundle
# identifier, a desktop entry and metainfo that the desktop's own tools accept.
#
# Usage: install_layout.sh <build dir> <identifier> <version>
set -uo pipefail
build=$1 id=$2 version=$3
fail() { echo "FAIL: $*"; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

expected=$(printf '%s\n' bin/quillmark libexec/quillmark/quillmark-exchange \
  "share/applications/$id.desktop" \
  "share/icons/hicolor/scalable/apps/$id.svg" \
  "share/icons/hicolor/symbolic/apps/$id-symbolic.svg" \
  "share/metainfo/$id.metainfo.xml" \
  share/doc/quillmark/copyright share/doc/quillmark/changelog.gz \
  share/man/man1/quillmark.1.gz | sort)
found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$found" = "$expected" ] || fail "installed files differ:$(diff <(echo "$expected") <(echo "$found"))"
[ -x "$prefix/bin/quillmark" ] || fail "bin/quillmark is not executable"
"$prefix/bin/quillmark" --version | grep -qF "Quillmark $version " || fail "the installed program has another version"

entry=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
echo "== desktop-file-validate $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx "Icon=$id" "$entry" || fail "the entry names another icon"
grep -qx "Exec=quillmark" "$entry" || fail "the entry starts something else"

echo "== appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
echo "== appstreamcli validate-tree --no-net $prefix"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

python3 - "$metainfo" "$id" "$version" <<'PY' || fail "metainfo content"
import sys
import xml.etree.ElementTree as ET
path, ident, version = sys.argv[1:]
root = ET.parse(path).getroot()
def one(xpath):
    found = root.findall(xpath)
    assert len(found) == 1, f"{xpath}: {len(found)} elements"
    return found[0]
assert one("id").text == ident, one("id").text
launchable = one("launchable")
assert (launchable.get("type"), launchable.text) == ("desktop-id", ident + ".desktop")
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
summaries = {s.get(LANG): s.text for s in root.findall("summary")}
assert summaries.get(None), "no untranslated summary"
assert {"de", "ru", "ar", "zh_CN"} <= summaries.keys(), sorted(k for k in summaries if k)
assert root.findall("description/p")
assert one("content_rating").get("type").startswith("oars-")
assert root.findall("screenshots/screenshot/image"), "no screenshots"
assert [r.get("version") for r in root.findall("releases/release")][:1] == [version]
PY
echo PASS
