#!/usr/bin/env bash
# Compiles the export header and a caller that passes arguments as the plant system does
# (EAX, EDX, ECX; a double on the stack, removed by the callee) in 32-bit x86 mode, and runs it.
# The program uses no C library, so the 64-bit gcc and binutils suffice (no gcc-multilib); where
# they cannot build or the kernel cannot run 32-bit programs, prints why and skips (exit 0).
set -euo pipefail
cd "$(dirname "$0")/.."

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
flags=(-m32 -std=c11 -O2 -Wall -Wextra -Werror -ffreestanding -nostdlib -static -fno-pie -no-pie -fno-stack-protector)
vazio='void _start(void){__asm__ volatile("int $0x80"::"a"(1),"b"(0));}'
if ! echo "$vazio" | gcc "${flags[@]}" -x c - -o "$tmp/vazio" >/dev/null 2>&1; then
  echo "check_x86_32: skipped: gcc cannot build 32-bit x86 programs here"
  exit 0
fi
if ! "$tmp/vazio" >/dev/null 2>&1; then
  echo "check_x86_32: skipped: this kernel does not run 32-bit x86 programs"
  exit 0
fi
gcc "${flags[@]}" -I. tests/library/convencao_x86_32.c -o "$tmp/convencao"
"$tmp/convencao" || { echo "check_x86_32: FAILED"; exit 1; }
