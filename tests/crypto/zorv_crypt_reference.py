#!/usr/bin/python3
"""Independent implementation of the transfer cipher's message format, for known-answer tests.

Reads one JSON request on standard input and writes a JSON list of results:
  {"mode": "encrypt", "passphrase": P, "iterations": N, "items": [ITEM, ...]}
      ITEM: {"text": T} -- the message of the text, as the application would make it;
            or {"plainHex": H, "version": V, "gzip": false, "cut": N} -- a crafted message
            carrying the given bytes (GZIP-compressed unless "gzip" is false, then without their
            last N bytes), with the given version byte.
  {"mode": "decrypt", "passphrase": P, "iterations": N, "items": [MESSAGE, ...]}
      each result is the text, or null when the message does not decrypt.
"""
import base64
import gzip
import json
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC


def derive(passphrase, salt, iterations):
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=iterations)
    return kdf.derive(passphrase.encode("utf-8"))


def encrypt(key, salt, plain, version=1):
    nonce = os.urandom(12)
    sealed = AESGCM(key).encrypt(nonce, plain, None)  # ciphertext followed by the 16-byte tag
    return base64.b64encode(bytes([version]) + salt + nonce + sealed).decode("ascii")


def decrypt(passphrase, iterations, text):
    try:
        data = base64.b64decode(text, validate=True)
        if len(data) < 45 or data[0] != 1:
            return None
        salt, nonce, sealed = data[1:17], data[17:29], data[29:]
        plain = AESGCM(derive(passphrase, salt, iterations)).decrypt(nonce, sealed, None)
        return gzip.decompress(plain).decode("utf-8")
    except Exception:
        return None


def main():
    request = json.load(sys.stdin)
    passphrase, iterations = request["passphrase"], request["iterations"]
    results = []
    if request["mode"] == "encrypt":
        salt = os.urandom(16)
        key = derive(passphrase, salt, iterations)
        for item in request["items"]:
            if "text" in item:
                plain = gzip.compress(item["text"].encode("utf-8"))
                results.append(encrypt(key, salt, plain))
            else:
                plain = bytes.fromhex(item["plainHex"])
                if item.get("gzip", True):
                    plain = gzip.compress(plain)
                plain = plain[: len(plain) - item.get("cut", 0)]
                results.append(encrypt(key, salt, plain, item.get("version", 1)))
    else:
        results = [decrypt(passphrase, iterations, text) for text in request["items"]]
    json.dump(results, sys.stdout)


if __name__ == "__main__":
    main()
