#!/usr/bin/python3
"""Checks the package managers' manifests in a packages folder; exit code 1 names every fault.

Usage: check_manifests.py PACKAGES SCHEMAS RELEASE_BASE_URL

Each winget manifest file must pass its schema (SCHEMAS/winget-1.10.0/, chosen by ManifestType)
and each Scoop manifest SCHEMAS/scoop/schema.json. Then, against the files that SHA256SUMS lists:
every installer has one winget manifest of three files (version, installer, defaultLocale) that
agree on identifier and version, a per-user nullsoft installer at RELEASE_BASE_URL with that hash,
and an entry of Apps & Features under the edition's name; every zip has one Scoop manifest at
RELEASE_BASE_URL with that hash, a shortcut named after the edition, the run log persisted, and the
checkver and autoupdate that Scoop's update scripts follow: checkver's pattern finds the version in
the zip's name, autoupdate's address with $version gives the zip's, and its hash comes from the
release's SHA256SUMS line of the zip.
Debian's python3-jsonschema and python3-yaml serve (hence /usr/bin/python3).
"""
import json
import re
import sys
from pathlib import Path

import jsonschema
import yaml

faults = []


def fault(text):
    faults.append(text)


def validator(path):
    schema = json.loads(path.read_text(encoding="utf-8"))
    return jsonschema.Draft7Validator(schema, format_checker=jsonschema.Draft7Validator.FORMAT_CHECKER)


def passes_schema(check, document, name):
    """Says every way the document fails its schema; a document that fails is checked no further."""
    errors = sorted(check.iter_errors(document), key=lambda e: [str(part) for part in e.absolute_path])
    for error in errors:
        where = "/".join(str(part) for part in error.absolute_path) or "(top)"
        fault(f"{name}: {where}: {error.message}")
    return not errors


def read_sums(packages):
    sums = {}
    for line in (packages / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest.lower()
    return sums


# "PrivacySwitch-1.0.0-QuenlarPro-setup.exe" -> ("1.0.0", "QuenlarPro")
PACKAGE_NAME = re.compile(r"^PrivacySwitch-(?P<version>[0-9.]+)-(?P<edition>[A-Za-z0-9]+)-(?P<kind>setup\.exe|win32\.zip)$")


def check_winget(packages, schemas, base_url, installers):
    checks = {kind: validator(schemas / "winget-1.10.0" / f"manifest.{kind}.1.10.0.json")
              for kind in ("version", "installer", "defaultLocale")}
    sets = {}
    for path in sorted((packages / "winget").rglob("*.yaml")):
        name = str(path.relative_to(packages))
        document = yaml.safe_load(path.read_text(encoding="utf-8"))
        kind = document.get("ManifestType") if isinstance(document, dict) else None
        if kind not in checks:
            fault(f"{name}: ManifestType {kind!r} is none of {sorted(checks)}")
            continue
        if not passes_schema(checks[kind], document, name):
            continue
        key = (path.parent, document.get("PackageIdentifier"), str(document.get("PackageVersion")))
        if kind in sets.setdefault(key, {}):
            fault(f"{name}: a second {kind} manifest of {key[1]} {key[2]}")
        sets[key][kind] = document
    found = set()
    for (folder, identifier, version), parts in sets.items():
        where = f"{folder.relative_to(packages)} ({identifier} {version})"
        if sorted(parts) != sorted(checks):
            fault(f"{where}: holds {sorted(parts)}, not the three of a multi-file manifest")
            continue
        if parts["version"]["DefaultLocale"] != parts["defaultLocale"]["PackageLocale"]:
            fault(f"{where}: DefaultLocale is not the defaultLocale manifest's PackageLocale")
        installer = parts["installer"]
        for field, expected in (("InstallerType", "nullsoft"), ("Scope", "user")):
            if installer.get(field) != expected:
                fault(f"{where}: {field} is {installer.get(field)!r}, not {expected!r}")
        entries = installer.get("AppsAndFeaturesEntries") or []
        if [entry.get("DisplayName") for entry in entries] != [parts["defaultLocale"]["PackageName"]]:
            fault(f"{where}: AppsAndFeaturesEntries do not name the package {parts['defaultLocale']['PackageName']!r}")
        for entry in installer.get("Installers", []):
            url = entry.get("InstallerUrl", "")
            file = url[len(base_url):] if url.startswith(base_url) else None
            if file not in installers:
                fault(f"{where}: InstallerUrl {url} is no installer of SHA256SUMS under {base_url}")
                continue
            found.add(file)
            if entry.get("InstallerSha256", "").lower() != installers[file]:
                fault(f"{where}: InstallerSha256 of {file} is not the one SHA256SUMS gives")
            match = PACKAGE_NAME.match(file)
            if str(version) != match["version"] or identifier.split(".")[-1] != match["edition"]:
                fault(f"{where}: names {file}, another edition's or version's installer")
    for file in sorted(set(installers) - found):
        fault(f"{file}: no winget manifest names it")


def check_scoop(packages, schemas, base_url, zips):
    check = validator(schemas / "scoop" / "schema.json")
    found = set()
    for path in sorted((packages / "scoop").glob("*.json")):
        name = str(path.relative_to(packages))
        manifest = json.loads(path.read_text(encoding="utf-8"))
        if not passes_schema(check, manifest, name):
            continue
        url = manifest.get("url", "")
        file = url[len(base_url):] if isinstance(url, str) and url.startswith(base_url) else None
        if file not in zips:
            fault(f"{name}: url {url} is no zip of SHA256SUMS under {base_url}")
            continue
        found.add(file)
        if manifest.get("hash", "").lower() != zips[file]:
            fault(f"{name}: the hash of {file} is not the one SHA256SUMS gives")
        match = PACKAGE_NAME.match(file)
        if manifest.get("version") != match["version"]:
            fault(f"{name}: version {manifest.get('version')!r}, but the zip is of {match['version']}")
        shortcuts = manifest.get("shortcuts") or [[]]
        if len(shortcuts) != 1 or shortcuts[0][:1] != ["PrivacySwitch.exe"] or \
                shortcuts[0][1:2] == [] or shortcuts[0][1].replace(" ", "") != match["edition"]:
            fault(f"{name}: shortcuts {shortcuts} are not the one to PrivacySwitch.exe named after {match['edition']}")
        persist = manifest.get("persist")
        if "record.log" not in ([persist] if isinstance(persist, str) else persist or []):
            fault(f"{name}: the run log record.log is not persisted")
        check_scoop_updates(name, manifest, file, zips[file], match["version"])
    for file in sorted(set(zips) - found):
        fault(f"{file}: no Scoop manifest names it")


def check_scoop_updates(name, manifest, file, digest, version):
    """checkver and autoupdate, tried as Scoop's update scripts use them, on this release."""
    checkver, autoupdate = manifest.get("checkver"), manifest.get("autoupdate")
    if not isinstance(checkver, dict) or not checkver.get("url") or not checkver.get("regex"):
        fault(f"{name}: no checkver with a url and a regex, so Scoop cannot find a newer release")
    else:
        found = re.search(checkver["regex"], f"<a href=\"{file}\">{file}</a>")
        if not found or found.group(1) != version:
            fault(f"{name}: checkver's regex {checkver['regex']!r} does not find version {version} in {file}")
    if not isinstance(autoupdate, dict) or not isinstance(autoupdate.get("hash"), dict):
        fault(f"{name}: no autoupdate with a url and a hash, so Scoop cannot follow a release")
        return
    url = str(autoupdate.get("url", ""))
    if "$version" not in url or url.replace("$version", version) != manifest.get("url"):
        fault(f"{name}: autoupdate's url {url!r} with $version {version} is not the manifest's url")
    hash_from = autoupdate["hash"]
    if hash_from.get("url") != "$baseurl/SHA256SUMS":
        fault(f"{name}: autoupdate's hash is not read from the release's SHA256SUMS")
    pattern = str(hash_from.get("regex", "")).replace("$basename", re.escape(file))
    sums = f"{'0' * 64}  PrivacySwitch-0.0.0-Other-win32.zip\n{digest}  {file}\n"
    found = re.search(pattern, sums) if pattern else None
    if not found or found.group(1) != digest:
        fault(f"{name}: autoupdate's hash regex {hash_from.get('regex')!r} does not find the zip's line of SHA256SUMS")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_manifests.py PACKAGES SCHEMAS RELEASE_BASE_URL")
    packages, schemas, base_url = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    sums = read_sums(packages)
    kinds = {name: PACKAGE_NAME.match(name) for name in sums}
    for name, match in kinds.items():
        if not match:
            fault(f"SHA256SUMS lists {name}, which is no package")
    installers = {name: sums[name] for name, match in kinds.items() if match and match["kind"] == "setup.exe"}
    zips = {name: sums[name] for name, match in kinds.items() if match and match["kind"] == "win32.zip"}
    check_winget(packages, schemas, base_url, installers)
    check_scoop(packages, schemas, base_url, zips)
    for text in faults:
        print(f"FAIL: {text}", file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f"Manifests: {len(installers)} winget and {len(zips)} Scoop manifests pass their schemas and name their files")


if __name__ == "__main__":
    main()
