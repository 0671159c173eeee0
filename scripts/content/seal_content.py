#!/usr/bin/env python3
"""Seals content revisions the way the content service does: the reference the app's opening code
is tested against, written with Python's `cryptography` package (Debian python3-cryptography).

Reads one JSON request on standard input and writes one JSON answer on standard output. A request
is a list of revision requests; each is an object:

  "root":      {"keyId": text, "seed": 64 hex digits}        the trust anchor (Ed25519)
  "chain":     [{"keyId", "seed", "notBefore", "notAfter"}]  signer first, each issued by the next,
                                                             the last by the root
  "buildPrivateKey": 64 hex digits                           the build's X25519 private key
  "projectKey": hex (optional, 32 random bytes otherwise)
  "manifest":  {"projectId", "revisionId", "revision", "issuedAt", "minRuntime"?, "slices"?}
  "files":     [{"path", "text" | "base64", "codec", "encrypted"?, "compress"?}]
               ("compress" false leaves a deflate file's bytes as they are, to test bad streams)

The answer holds, per revision: "manifestText" (the signed manifest as the service sends it),
"blobs" (blob SHA-256 in hex to the blob in base64), "trustedRoots" (key id to public key hex),
"buildPublicKey" and "buildCertificate".
"""

import base64
import hashlib
import json
import os
import sys
import zlib
from datetime import datetime, timezone

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

SEALING_LABEL = b"quorl-seal-v1"
FILE_LABEL = b"quorl-file-v1"
ZERO_NONCE = bytes(12)
KNOWN_CODECS = {"none", "deflate", "packed", "packed+deflate"}
RAW = dict(encoding=serialization.Encoding.Raw, format=serialization.PublicFormat.Raw)


def canonical(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()


def canonical_time(text):
    moment = datetime.fromisoformat(text.replace("Z", "+00:00"))
    if moment.tzinfo is None:
        moment = moment.astimezone()
    moment = moment.astimezone(timezone.utc)
    out = moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (moment.microsecond // 1000)
    if moment.microsecond % 1000:
        out += "%03d" % (moment.microsecond % 1000)
    return out + "Z"


def hkdf(key, info):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=None, info=info).derive(key)


def signing_key(seed_hex):
    return Ed25519PrivateKey.from_private_bytes(bytes.fromhex(seed_hex))


def certificate(entry, issuer_key, issuer_id):
    subject = signing_key(entry["seed"])
    fields = {
        "subjectKeyId": entry["keyId"],
        "subjectPublicKey": subject.public_key().public_bytes(**RAW).hex(),
        "issuerKeyId": issuer_id,
        "notBefore": canonical_time(entry["notBefore"]),
        "notAfter": canonical_time(entry["notAfter"]),
    }
    signed = dict(fields)
    signed["signature"] = issuer_key.sign(canonical(fields)).hex()
    return subject, signed


def seal_key(project_key, build_public):
    ephemeral = X25519PrivateKey.generate()
    ephemeral_public = ephemeral.public_key().public_bytes(**RAW)
    shared = ephemeral.exchange(X25519PublicKey.from_public_bytes(build_public))
    key = hkdf(shared, SEALING_LABEL + ephemeral_public + build_public)
    return ephemeral_public + AESGCM(key).encrypt(ZERO_NONCE, project_key, None)


def seal_file(spec, project_key):
    content = base64.b64decode(spec["base64"]) if "base64" in spec else spec["text"].encode()
    codec = spec.get("codec", "none")
    compress = spec.get("compress", codec in ("deflate", "packed+deflate"))
    packed = zlib.compress(content) if compress else content
    pack_sha = hashlib.sha256(packed).digest()
    encrypted = spec.get("encrypted", True)
    if encrypted:
        blob = AESGCM(hkdf(project_key, FILE_LABEL + pack_sha)).encrypt(ZERO_NONCE, packed, None)
    else:
        blob = packed
    entry = {
        "path": spec["path"],
        "blobSha256": hashlib.sha256(blob).hexdigest(),
        "packSha256": pack_sha.hex(),
        "size": len(content),
        "codec": codec,
    }
    if not encrypted:
        entry["encrypted"] = False
    return entry, blob


def signed_file(entry):
    signed = dict(entry)
    if signed["codec"] not in KNOWN_CODECS:
        signed["codec"] = "unknown"
    return signed


def seal_revision(request):
    root = signing_key(request["root"]["seed"])
    root_id = request["root"]["keyId"]
    build_private = X25519PrivateKey.from_private_bytes(bytes.fromhex(request["buildPrivateKey"]))
    build_public = build_private.public_key().public_bytes(**RAW)
    project_key = bytes.fromhex(request["projectKey"]) if "projectKey" in request else os.urandom(32)

    chain = []
    issuer_key, issuer_id = root, root_id
    for entry in reversed(request["chain"]):
        subject, cert = certificate(entry, issuer_key, issuer_id)
        chain.insert(0, cert)
        issuer_key, issuer_id = subject, entry["keyId"]
    signer = issuer_key

    files, blobs = [], {}
    for spec in request.get("files", []):
        entry, blob = seal_file(spec, project_key)
        files.append(entry)
        blobs[entry["blobSha256"]] = base64.b64encode(blob).decode()

    head = request["manifest"]
    payload = {
        "projectId": head["projectId"],
        "revisionId": head["revisionId"],
        "revision": head["revision"],
        "issuedAt": canonical_time(head["issuedAt"]),
        "files": [signed_file(entry) for entry in files],
        "slices": head.get("slices", {"full": [entry["path"] for entry in files]}),
        "sealedProjectKey": seal_key(project_key, build_public).hex(),
    }
    if "minRuntime" in head:
        payload["minRuntime"] = head["minRuntime"]
    manifest = dict(payload)
    manifest["issuedAt"] = head["issuedAt"]
    manifest["files"] = files
    manifest["chain"] = chain
    manifest["signature"] = signer.sign(canonical(payload)).hex()

    build_fields = {"buildId": "test-build", "buildPublicKey": build_public.hex(), "issuerKeyId": root_id}
    build_certificate = dict(build_fields)
    build_certificate["signature"] = root.sign(canonical(build_fields)).hex()
    return {
        "manifestText": json.dumps(manifest, indent=2),
        "blobs": blobs,
        "trustedRoots": {root_id: root.public_key().public_bytes(**RAW).hex()},
        "buildPublicKey": build_public.hex(),
        "buildCertificate": build_certificate,
        "projectKey": project_key.hex(),
    }


def main():
    requests = json.load(sys.stdin)
    json.dump([seal_revision(request) for request in requests], sys.stdout)


if __name__ == "__main__":
    main()
