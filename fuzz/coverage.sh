#!/bin/bash
# Line coverage of src/storage from replaying every fuzzer's corpus and
# seeds once, with clang's source-based coverage, in a build of its own.
#
# Usage: fuzz/coverage.sh [FUZZ_BUILD_DIR]
#   FUZZ_BUILD_DIR: where `make fuzz` or `make fuzz-smoke` left the corpora
#   (default build/fuzz). The report goes to standard output and to
#   build/coverage/storage.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

corpora="${1:-build/fuzz}/fuzz/corpus"
out=build/coverage
jobs="${JOBS:-2}"

tool() {
    for name in "$1-14" "$1"; do
        if command -v "$name" >/dev/null; then
            echo "$name"
            return
        fi
    done
    echo "$1 is missing (Debian: llvm-14)" >&2
    exit 1
}
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)

# A tree keeps the generator it was first made with.
generator=()
[ ! -f "$out/CMakeCache.txt" ] && command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$out" "${generator[@]}" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOCK_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null

fuzzers=(unscramble_fuzzer info_file_fuzzer ini_fuzzer protected_file_fuzzer folder_fuzzer item_store_fuzzer)
cmake --build "$out" -j "$jobs" --target "${fuzzers[@]}" make_folder_seeds >/dev/null

rm -rf "$out/profiles"
mkdir -p "$out/profiles" "$out/seeds/folder_fuzzer"
# Its own run counts for nothing: its profile stays out of the merge.
LLVM_PROFILE_FILE="$out/make_folder_seeds.profraw" "$out/fuzz/make_folder_seeds" "$out/seeds/folder_fuzzer" >/dev/null
# Saves fsync: on a memory file system replaying costs little.
tmp=/dev/shm
[[ -d $tmp && -w $tmp ]] || tmp="${TMPDIR:-/tmp}"
objects=()
for fuzzer in "${fuzzers[@]}"; do
    inputs=()
    [[ -d $corpora/$fuzzer ]] && inputs+=("$corpora/$fuzzer")
    case $fuzzer in
    folder_fuzzer) inputs+=("$out/seeds/folder_fuzzer") ;;
    item_store_fuzzer) inputs+=(fuzz/item_store_seeds) ;;
    *) inputs+=(fuzz/seeds) ;;
    esac
    # -runs=0: each input once, nothing new.
    LLVM_PROFILE_FILE="$out/profiles/$fuzzer.profraw" TMPDIR="$tmp" ASAN_OPTIONS=detect_leaks=0 \
        "$out/fuzz/$fuzzer" -runs=0 -rss_limit_mb=2048 "${inputs[@]}" >"$out/profiles/$fuzzer.log" 2>&1
    echo "$fuzzer: $(find "${inputs[@]}" -type f | wc -l) inputs" >&2
    objects+=(-object "$out/fuzz/$fuzzer")
done

"$profdata" merge -sparse "$out"/profiles/*.profraw -o "$out/storage.profdata"
# The file names are as the compiler saw them (relative under ccache): what
# is not src/storage's own source is left out by name.
"$cov" report "${objects[@]:1}" -instr-profile "$out/storage.profdata" \
    -ignore-filename-regex='(^|/)(fuzz|tests|folder_includes)/' 2>/dev/null | tee "$out/storage.txt"
