#!/usr/bin/env bash
# Builds tst_fileops with ThreadSanitizer into build-tsan/ and runs the tests
# in which a step given up on goes on in its worker beside the window's
# thread. Any race found fails the run. Other test functions of tst_fileops
# may be named as arguments. Needs the superuser and FUSE, as those tests do.
#   bash scripts/tsan.sh [test function ...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBIX_TSAN=ON >/dev/null
cmake --build build-tsan -j"${JOBS:-3}" --target tst_fileops quorbix_latefs
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=(aGivenUpCopySharesNothingWithPastes aStalledTrashHoldsUpNoOtherDelete)
fi
export QT_QPA_PLATFORM=offscreen QUORBIX_TEST=1
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=0 exitcode=66 ${TSAN_OPTIONS:-}"
exec build-tsan/tests/tst_fileops "${tests[@]}"
