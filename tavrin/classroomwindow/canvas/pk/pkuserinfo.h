#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QVector>
#include <QtGlobal>

// One member of a two-team contest. In a package it travels as seven bytes, little-endian and
// without padding: uid (4), team (1, signed, -1 none) and like count (2). The record itself is
// not packed: its fields are read and written one by one, and packed fields could not be bound
// to references.
struct PKUserInfo
{
    quint32 uid = 0;
    qint8 team = -1;
    quint16 praiseCount = 0;
};

// One contest package: the members under one room key, ordered by uid.
struct PKKVPackage
{
    static constexpr int kMaxUsers = 128;
    static constexpr int kRecordSize = 7;
    static constexpr int kBufferSize = 900;

    int id = 0;
    int maxUsers = kMaxUsers;
    QMap<quint32, PKUserInfo> users;

    // The members one after another in ascending uid, at most kMaxUsers of them.
    QByteArray encode() const;
    // Every whole record of recordLength bytes (7 when it is 0 or less); a record longer than
    // seven bytes gives its first seven, a shorter one fills what it has over the defaults.
    static QVector<PKUserInfo> decode(const QByteArray &bytes, int recordLength);
};

Q_DECLARE_METATYPE(PKUserInfo)
Q_DECLARE_METATYPE(PKKVPackage)
