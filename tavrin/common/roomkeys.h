#pragma once

#include <QtGlobal>

// Keys of the room's key-value store: the top byte is the kind, the low 24 bits depend on it.
// Courseware and object ids are 16-bit and enter a key without sign extension, so an id of
// 0x8000 or above never spills into the kind byte.
namespace KX {
namespace RoomKey {

enum Kind : quint8 {
    CoursewareState = 0x00, // + courseware id: a type 5 command of that courseware
    CoursewareMeta = 0x01,  // + courseware id: its CWMetaSyncCmd
    CoursewareTotal = 0x02, // the running maximum courseware id
    LegacyBoardObject = 0x03,
    UserCamera = 0x05,
    RotateStage = 0x06,
    PraiseRanking = 0x07,
    AnswerSheet = 0x08,
    PKMeta = 0x09,
    PKPackage = 0x0A, // raw contest bytes, never JSON
    BoardObject = 0x64,
};

constexpr quint8 kindOf(quint32 key) { return quint8(key >> 24); }
constexpr quint32 make(Kind kind, quint32 low24) { return (quint32(kind) << 24) | (low24 & 0x00FFFFFFu); }

constexpr quint32 coursewareStateKey(quint16 cwId) { return make(CoursewareState, cwId); }
constexpr quint32 coursewareMetaKey(quint16 cwId) { return make(CoursewareMeta, cwId); }
constexpr quint32 kCoursewareTotalKey = 0x02000000u;
// Both ids keep only their low 12 bits in this old layout.
constexpr quint32 legacyBoardObjectKey(quint16 objectId, quint16 cwId)
{
    return make(LegacyBoardObject, (quint32(objectId & 0x0FFFu) << 12) | (cwId & 0x0FFFu));
}
constexpr quint32 kUserCameraKey = 0x05000000u;
constexpr quint32 kRotateStageKey = 0x06000000u;
constexpr quint32 kPraiseRankingKey = 0x07000000u;
constexpr quint32 answerSheetUserKey(quint32 page) { return make(AnswerSheet, page); }
constexpr quint32 kAnswerSheetBoardKey = 0x080003E8u;
constexpr quint32 kAnswerSheetActionKey = 0x080003E9u;
constexpr quint32 kPKMetaKey = 0x09000000u;
constexpr quint32 pkPackageKey(quint32 number) { return make(PKPackage, number); }
constexpr quint32 boardObjectKey(quint16 objectId) { return make(BoardObject, objectId); }

// The courseware a kind-0x00 key names: all 16 bits of the id, so ids above 4095 still close.
constexpr quint16 coursewareIdOf(quint32 key) { return quint16(key & 0xFFFFu); }
constexpr quint16 boardObjectIdOf(quint32 key) { return quint16(key & 0xFFFFu); }
// The package number of a contest package key: the key less its kind.
constexpr int pkPackageIdOf(quint32 key) { return int(key & 0x00FFFFFFu); }

} // namespace RoomKey
} // namespace KX
