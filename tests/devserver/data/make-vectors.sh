#!/bin/sh
# Rebuilds the envelope vectors with the openssl tool alone, apart from our code.
# Key: MD5 of the key text "&#walnuts#?". Run from this directory.
set -eu
key=$(printf '%s' '&#walnuts#?' | openssl dgst -md5 -r | cut -c1-32)
le32() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/' | xxd -r -p; }

# Short form: header B2 A8 11 04, then AES-128-CBC under a zero IV.
printf '{"code":2000,"msg":"","data":{"ip":"127.0.0.1"}}' > short-envelope.txt
{ printf '\262\250\021\004'; openssl enc -aes-128-cbc -K "$key" -iv 00000000000000000000000000000000 < short-envelope.txt; } > short-envelope.bin

# Chunked form with two chunks under one stored IV, then the zero terminator.
iv=000102030405060708090a0b0c0d0e0f
printf 'first chunk of the chunked form, ' > chunk1.tmp
printf '%s' 'second chunk: 你好' > chunk2.tmp
cat chunk1.tmp chunk2.tmp > chunked-envelope.txt
{
  printf '\262\250\021\000'
  printf '%s' "$iv" | xxd -r -p
  for chunk in chunk1.tmp chunk2.tmp; do
    openssl enc -aes-128-cbc -K "$key" -iv "$iv" < "$chunk" > cipher.tmp
    le32 "$(wc -c < cipher.tmp)"
    cat cipher.tmp
  done
  le32 0
} > chunked-envelope.bin
rm -f chunk1.tmp chunk2.tmp cipher.tmp
