#!/bin/sh
# Runs the Windows TLS test (the command line given) under Wine against a TLS
# server on the Linux side, as Windows has no TLS test server of its own here:
# makes a test CA, a server certificate it signed for 127.0.0.1, another CA,
# and JKS and PKCS12 trust stores of each CA, serves with `openssl s_server`,
# and hands the test the port and the stores' folder as Wine names it.
set -eu
dir=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"
quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }
new_key="openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
# The CAs' keys are RSA keys, which Wine can import from a PKCS12 file.
for ca in ca other-ca; do
  quiet openssl req -newkey rsa:2048 -nodes -x509 -days 2 -subj "/CN=Brod test $ca" -keyout $ca.key -out $ca.pem \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
done
quiet $new_key -subj /CN=127.0.0.1 -keyout server.key -out server.csr
# Wine matches a host against DNS names alone, an address too; the test
# through a proxy names the server "localhost".
printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' >server.ext
quiet openssl x509 -req -days 2 -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -extfile server.ext \
  -out server.pem
for type in JKS PKCS12; do
  quiet keytool -importcert -noprompt -alias trusted -file ca.pem -keystore ca.$type -storetype $type \
    -storepass changeit
  quiet keytool -importcert -noprompt -alias trusted -file other-ca.pem -keystore other.$type -storetype $type \
    -storepass changeit
done
# PKCS12 stores that hold the CA's key beside its certificate, which Wine
# can import: it cannot import keytool's, which hold certificates alone
# (nor one whose key is no RSA key).
for ca in ca other-ca; do
  quiet openssl pkcs12 -export -in $ca.pem -inkey $ca.key -name trusted -out ${ca%-ca}-with-key.PKCS12 \
    -passout pass:changeit
done

# The server says its port once it listens; what it says later is read away.
mkfifo said
openssl s_server -accept 127.0.0.1:0 -cert server.pem -key server.key -www >said 2>&1 &
server=$!
exec 3<said
port=
while read -r line <&3; do
  case $line in ACCEPT*) port=${line##*:}; break ;; esac
done
[ -n "$port" ] || { echo "the TLS server did not start" >&2; exit 1; }
cat <&3 >/dev/null &

BROD_TEST_TLS_PORT=$port BROD_TEST_PKI="Z:$(printf '%s' "$dir" | tr / '\\')" "$@"
