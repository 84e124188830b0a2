// Passwords kept in files in a protected form: a marker prefix and a libsodium secretbox under a per-user key.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// Prefix that tells a protected value apart from a password written in clear by earlier versions.
inline constexpr char kProtectedSecretMarker[] = "PROTECTED1:";

// True when `value` carries the marker (whether or not it can be opened here).
bool isProtectedSecret(const QString& value);

// The protected form of `plain`: the marker followed by base64 of nonce + secretbox of the UTF-8 text,
// under the key of this user. The key is created on first use in the user-data root (file mode 0600).
// Nothing when no key can be had (no folder, unreadable or damaged key file): the caller must then not
// store the secret at all, never store it in clear. `error` (optional) receives a readable reason.
std::optional<QString> protectSecret(const QString& plain, QString* error = nullptr);

// The password inside a protected value. Nothing when the value is not in the protected form, or when it
// cannot be opened with this user's key (made by another user or on another machine, or altered).
std::optional<QString> unprotectSecret(const QString& value);

// Path of this user's key file (in the user-data root).
QString secretKeyPath();

}  // namespace platform
