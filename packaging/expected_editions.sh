# shellcheck shell=bash
# The editions the release is to hold: each one's part of the package file names and the display
# name it shows. Kept here on their own, for the package and installer tests, so that what the
# build makes is checked against them rather than against itself.
# shellcheck disable=SC2034  # read by the scripts that source this file
expected_editions=(
  "Vantrel|Vantrel"
  "QuenlarPro|Quenlar Pro"
  "Quenlar|Quenlar"
  "Orlith|Orlith"
  "Mivora|Mivora"
  "Tesselin|Tesselin"
)
