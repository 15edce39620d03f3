#!/bin/sh
# Runs a test program as an ordinary user, with a home folder of its own that goes when it ends. Root writes
# into any folder whatever its permissions: only an ordinary user meets a read-only program folder the way
# an installed console does.
set -u
casa=$(mktemp -d)
trap 'chmod -R u+w "$casa" 2>/dev/null; rm -rf "$casa"' EXIT
if [ "$(id -u)" = 0 ]; then
    chown nobody "$casa"
    HOME="$casa" setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
        env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME "$@"
else
    HOME="$casa" env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME "$@"
fi
