#pragma once

#include <QString>

namespace KX {

// The cache file name of an avatar picture: the URL's last path element when, decoded, that is
// a plain file name; otherwise the MD5 of the URL with the element's suffix, so that no URL can
// name a file outside the cache folder.
QString avatarCacheName(const QString &url);

// The name kept in the user settings for a cached avatar file: the key of "avatar_<key>.<suffix>",
// else the file's base name.
QString avatarSettingName(const QString &path);

} // namespace KX
