#pragma once

#include <QByteArray>
#include <QString>

// Per-user protection of secrets at rest (saved password, session token).
// AES-256-GCM with a random key made on first use and kept in a file that only the user may
// read (mode 0600, folder 0700) under the user's configuration home. The key is never part of
// the program. Protected form: "KXP1", a 12-byte nonce, the cipher text, a 16-byte tag.
class DataProtection
{
public:
    // Empty input gives empty output; an empty result for other input means failure.
    static QByteArray protect(const QByteArray &plain);
    // Empty result (and *ok false) for anything that was not protected with this user's key.
    static QByteArray unprotect(const QByteArray &blob, bool *ok = nullptr);

    // Where the key lives for the current environment.
    static QString keyFilePath();
};
