#!/usr/bin/python3
"""Writes the package managers' manifests of every edition into the packages folder.

Usage: write_manifests.py RELEASE_JSON PACKAGES

RELEASE_JSON (packaging/CMakeLists.txt writes it) holds the settings and each edition's files;
PACKAGES holds those files and their SHA256SUMS, whose hashes the manifests name. Written:
  winget/manifests/<letter>/<Publisher>/<Edition>/<version>/  the edition's multi-file manifest
      (version, installer, defaultLocale; schema 1.10.0), laid out as in the winget-pkgs repository
  scoop/<edition>.json  a Scoop manifest of the edition's zip, with the checkver and autoupdate
      that let Scoop's update scripts follow later releases by themselves
"""
import json
import re
import sys
from pathlib import Path

import yaml

MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
# NSIS's own exit codes are 0, 1 (cancelled) and 2 (stopped); the installer adds this one
# (packaging/installer/ExitCodes.nsh).
EXIT_PROGRAM_RUNNING = 3
SHORT_DESCRIPTION = ("A privacy switch for Windows: a window of picture tiles and a status line "
                     "that one click flips between \"Hide (work)\" and \"Public\".")
DESCRIPTION = ("The switch changes the status line only: the program changes no network setting, "
               "looks up no address and opens no connection of its own. The other tiles open a "
               "search page or the product's website in the web browser, or show the About box "
               "with the version, the website and the support address.")
# Scoop makes a folder of a persisted name that the package lacks; the program makes its run log
# only on its first start, so an empty one is there first.
SCOOP_MAKE_LOG = ('if (!(Test-Path "$persist_dir\\record.log")) '
                  '{ New-Item "$dir\\record.log" -ItemType File | Out-Null }')


def read_sums(packages):
    sums = {}
    for line in (packages / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest
    return sums


def publisher_id(publisher):
    """The publisher's part of a winget package identifier: its letters and digits."""
    part = re.sub(r"[^A-Za-z0-9]", "", publisher)
    if not part:
        sys.exit(f"write_manifests.py: the publisher \"{publisher}\" has no letter or digit for winget")
    return part[:32]


def write_yaml(path, kind, fields):
    header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json\n"
    body = yaml.safe_dump(fields, sort_keys=False, allow_unicode=True, width=1000)
    path.write_text(header + "\n" + body, encoding="utf-8")


def winget_manifests(release, edition, sums, folder):
    identifier = f"{publisher_id(release['publisher'])}.{edition['component']}"
    version = release["version"]
    head = {"PackageIdentifier": identifier, "PackageVersion": version}
    directory = (folder / "manifests" / identifier[0].lower() / identifier.split(".")[0] /
                 edition["component"] / version)
    directory.mkdir(parents=True)
    write_yaml(directory / f"{identifier}.yaml", "version", {
        **head, "DefaultLocale": LOCALE, "ManifestType": "version", "ManifestVersion": MANIFEST_VERSION})
    uninstall_key = f"PrivacySwitch-{edition['component']}"
    write_yaml(directory / f"{identifier}.installer.yaml", "installer", {
        **head,
        "InstallerType": "nullsoft",
        "Scope": "user",
        "InstallModes": ["interactive", "silent"],
        "UpgradeBehavior": "install",
        "ExpectedReturnCodes": [{"InstallerReturnCode": EXIT_PROGRAM_RUNNING, "ReturnResponse": "packageInUse"}],
        "ProductCode": uninstall_key,
        "AppsAndFeaturesEntries": [{
            "DisplayName": edition["name"],
            "Publisher": release["publisher"],
            "DisplayVersion": version,
            "ProductCode": uninstall_key,
        }],
        "InstallationMetadata": {"DefaultInstallLocation": f"%LOCALAPPDATA%\\Programs\\{edition['name']}"},
        "Installers": [{
            "Architecture": "x86",
            "InstallerUrl": release["release_base_url"] + edition["installer"],
            "InstallerSha256": sums[edition["installer"]].upper(),
        }],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    })
    write_yaml(directory / f"{identifier}.locale.{LOCALE}.yaml", "defaultLocale", {
        **head,
        "PackageLocale": LOCALE,
        "Publisher": release["publisher"],
        "PublisherUrl": release["website"],
        "PackageName": edition["name"],
        "PackageUrl": release["website"],
        "License": "Proprietary",
        "ShortDescription": SHORT_DESCRIPTION,
        "Description": DESCRIPTION,
        "Tags": ["privacy"],
        "PurchaseUrl": release["website"] + "order.html",
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    })


def release_addresses(release):
    """The download folder with the version as Scoop's $version, and the folder whose listing names
    every release's zips, where checkver looks for the newest: the folder above a download folder
    named after its version (".../1.0.0/"), else the download folder itself."""
    base, version = release["release_base_url"], release["version"]
    folder = f"{version}/"
    if base.endswith("/" + folder):
        return base[:-len(folder)] + "$version/", base[:-len(folder)]
    return base, base


def scoop_manifest(release, edition, sums, folder):
    name = edition["name"].lower().replace(" ", "-")
    versioned_base, index = release_addresses(release)
    zip_pattern = edition["zip"].replace(release["version"], "$version")
    manifest = {
        "version": release["version"],
        "description": SHORT_DESCRIPTION,
        "homepage": release["website"],
        "license": "Proprietary",
        "url": release["release_base_url"] + edition["zip"],
        "hash": sums[edition["zip"]],
        "pre_install": SCOOP_MAKE_LOG,
        "shortcuts": [["PrivacySwitch.exe", edition["name"]]],
        "persist": "record.log",
        "checkver": {
            "url": index,
            # The zip's name, its version the version to find; its other characters are letters,
            # digits, "-" and ".", which alone needs an escape.
            "regex": r"([\d.]+)".join(part.replace(".", r"\.") for part in edition["zip"].split(release["version"])),
        },
        "autoupdate": {
            "url": versioned_base + zip_pattern,
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": r"([a-fA-F0-9]{64})\s+\*?$basename"},
        },
    }
    folder.mkdir(exist_ok=True)
    (folder / f"{name}.json").write_text(json.dumps(manifest, indent=4, ensure_ascii=False) + "\n", encoding="utf-8")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: write_manifests.py RELEASE_JSON PACKAGES")
    release = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))
    packages = Path(sys.argv[2])
    sums = read_sums(packages)
    for edition in release["editions"]:
        winget_manifests(release, edition, sums, packages / "winget")
        scoop_manifest(release, edition, sums, packages / "scoop")


if __name__ == "__main__":
    main()
