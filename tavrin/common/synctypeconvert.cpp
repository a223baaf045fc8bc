/*
 * Translates the room's sync commands between JSON text and command objects. Reading parses the
 * envelope and picks a class by its type number, then for courseware state by a second number and
 * for board events by a third; a number that is not known at its level gives null, which travels
 * back to the caller. Writing takes the same steps on a finished object and joins pieces of text
 * instead of building a JSON tree. A field therefore has to be handled on both sides under the
 * same key. Legacy hosts in several URL fields are replaced while reading.
 */
#include "synctypeconvert.h"

#include "logbounds.h"
#include "wyxlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

// The build sets the three host names; these fallbacks match its defaults.
#ifndef TAVRIN_LEGACY_COURSE_HOST_1
#define TAVRIN_LEGACY_COURSE_HOST_1 "course-files.legacy-one.invalid"
#endif
#ifndef TAVRIN_LEGACY_COURSE_HOST_2
#define TAVRIN_LEGACY_COURSE_HOST_2 "course-files.legacy-two.invalid"
#endif
#ifndef TAVRIN_COURSE_FILE_HOST
#define TAVRIN_COURSE_FILE_HOST "course-files.service.example.invalid"
#endif

namespace KX {
namespace {

using L = QLatin1String;

// A whole number within the signed 32-bit range; anything else reads as 0.
qint32 toInt32(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The test is negated so that a NaN fails it as well. It has to come before the cast, because
    // converting a double outside the integer's range is undefined behaviour.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        return 0;
    const qint32 i = static_cast<qint32>(d);
    // The cast drops any fraction and the comparison exposes it: 2.5 becomes 2, which differs from
    // 2.5, so the result is 0. A value of 3.0 passes as 3.
    return static_cast<double>(i) == d ? i : 0;
}

qint32 readInt(const QJsonObject &o, L key) { return toInt32(o.value(key)); }

// An unsigned field takes what the writer gives it (up to 2^32 - 1) besides the signed range,
// whose negative values keep their bits.
quint32 readU32(const QJsonObject &o, L key)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Takes only the upper half that toInt32 refuses, for example 3000000000. A fraction such
        // as 3000000000.5 falls through and reads as 0.
        if (d > 2147483647.0 && d <= 4294967295.0 && static_cast<double>(static_cast<quint32>(d)) == d)
            return static_cast<quint32>(d);
    }
    return static_cast<quint32>(toInt32(v));
}
// Narrowing keeps the low 16 bits instead of clamping: 65537 reads as 1 and -1 as 65535.
quint16 readU16(const QJsonObject &o, L key) { return static_cast<quint16>(readInt(o, key)); }
qint16 readS16(const QJsonObject &o, L key) { return static_cast<qint16>(static_cast<quint16>(readInt(o, key))); }
// The counterpart of s8 on the writing side: a byte of 200 is written as -56, and the low 8 bits
// of -56 are 200 again.
quint8 readU8(const QJsonObject &o, L key) { return static_cast<quint8>(readInt(o, key)); }

bool readBool(const QJsonObject &o, L key)
{
    const QJsonValue v = o.value(key);
    // Only a JSON true counts; a 1 or the string "true" reads as false. Fields that need another
    // rule test the value themselves, as available and necessary do.
    return v.isBool() && v.toBool();
}

QString readString(const QJsonObject &o, L key) { return o.value(key).toString(); }

QVector<QString> readStrings(const QJsonObject &o, L key)
{
    const QJsonArray array = o.value(key).toArray();
    QVector<QString> out;
    out.reserve(array.size());
    // An element that is not a string becomes an empty one instead of being skipped, so the others
    // keep their positions. A value that is not an array gives an empty list.
    for (const QJsonValue &v : array)
        out.append(v.toString());
    return out;
}

// Reads an array of objects with one of the record readers below. An element that is not an object
// is read as an empty one and yields the reader's fallback values, so the record count equals the
// element count.
template <typename Record, typename ReadFn>
QVector<Record> readRecords(const QJsonObject &o, L key, ReadFn read)
{
    const QJsonArray array = o.value(key).toArray();
    QVector<Record> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        out.append(read(v.toObject()));
    return out;
}

CWBookmark readBookmark(const QJsonObject &o)
{
    CWBookmark b;
    b.pos = readInt(o, L("pos"));
    b.desc = readString(o, L("desc"));
    return b;
}

BigViewState readBigView(const QJsonObject &o)
{
    BigViewState s;
    s.uid = readInt(o, L("uid"));
    s.x = readInt(o, L("x"));
    s.y = readInt(o, L("y"));
    s.index = readInt(o, L("index"));
    s.state = readInt(o, L("state"));
    s.width = readInt(o, L("width"));
    s.height = readInt(o, L("height"));
    // Only an absent key keeps -1; a present non-number reads as 0 like any integer.
    s.position = o.contains(L("position")) ? readInt(o, L("position")) : -1;
    return s;
}

PKGroupScore readGroup(const QJsonObject &o)
{
    PKGroupScore g;
    const QJsonValue id = o.value(L("id"));
    // Unlike position in readBigView, a present value of the wrong kind also gives -1 here, so the
    // string "5" reads as -1. A number that is not whole still reads as 0, through toInt32.
    g.id = id.isDouble() ? toInt32(id) : -1;
    g.praise_count = readInt(o, L("praise_count"));
    return g;
}

ShapeSyncPoint readPoint(const QJsonObject &o)
{
    ShapeSyncPoint p;
    p.p = readInt(o, L("p"));
    p.x = readInt(o, L("x"));
    p.y = readInt(o, L("y"));
    return p;
}

// Fills the part that audio, video and player events share; the caller creates the concrete type
// and reads its additional fields. writeMultimedia has to list the same keys.
void readMultimedia(const QJsonObject &d, BoardMultimediaSyncEvent &e)
{
    e.pos_x = readInt(d, L("pos_x"));
    e.pos_y = readInt(d, L("pos_y"));
    e.key = readInt(d, L("key"));
    e.pos = readInt(d, L("pos"));
    e.time = readInt(d, L("time"));
    e.loop = readBool(d, L("loop"));
    e.play = readBool(d, L("play"));
    e.name = readString(d, L("name"));
    e.url = readString(d, L("url"));
    replaceUrl(e.url);
}

// Builds the concrete board event that object_type names. The switch reads what is particular to
// the type, the code after it what all of them have. A missing object_type reads as 0 and so gives
// a tag event, while a number outside 0 to 8 gives null.
std::shared_ptr<BoardSyncEvent> readBoardEvent(const QJsonObject &d, const QByteArray &raw)
{
    const qint32 objectType = readInt(d, L("object_type"));
    std::shared_ptr<BoardSyncEvent> event;
    switch (objectType) {
    case 0: {
        auto e = std::make_shared<BoardTagSyncEvent>();
        e->base = readInt(d, L("base"));
        e->limit = readInt(d, L("limit"));
        event = e;
        break;
    }
    case 1: {
        auto e = std::make_shared<BoardTextSyncEvent>();
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        e->color = readU8(d, L("color"));
        e->value = readString(d, L("value"));
        e->font_size = readU8(d, L("font_size"));
        event = e;
        break;
    }
    case 2: {
        auto e = std::make_shared<BoardPictureSyncEvent>();
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        e->path = readString(d, L("path"));
        e->angle = readInt(d, L("angle"));
        event = e;
        break;
    }
    case 3:
    case 4: {
        // Types 3 and 4 share one class, so the constructor is told which of the two this is;
        // writeBoardDetail chooses the form of the points by object_type.
        auto e = std::make_shared<BoardShapeSyncEvent>(static_cast<quint8>(objectType));
        e->type = readInt(d, L("type"));
        e->style = readInt(d, L("style"));
        e->width = readInt(d, L("width"));
        e->color = readInt(d, L("color"));
        // Type 3 carries two points under keys of their own, type 4 an array of any length. A
        // missing point1 is read as an empty object and appended as zeros, so the list has two
        // entries in any case, the count the writer insists on.
        if (objectType == 3) {
            e->points.append(readPoint(d.value(L("point1")).toObject()));
            e->points.append(readPoint(d.value(L("point2")).toObject()));
        } else {
            e->points = readRecords<ShapeSyncPoint>(d, L("points"), readPoint);
        }
        event = e;
        break;
    }
    case 5: {
        auto e = std::make_shared<BoardAudioSyncEvent>();
        readMultimedia(d, *e);
        event = e;
        break;
    }
    case 6: {
        auto e = std::make_shared<BoardVideoSyncEvent>();
        readMultimedia(d, *e);
        e->icon = readString(d, L("icon"));
        event = e;
        break;
    }
    case 7: {
        auto e = std::make_shared<BoardPlayerSyncEvent>();
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        readMultimedia(d, *e);
        e->mid = readInt(d, L("mid"));
        e->max = readBool(d, L("max"));
        event = e;
        break;
    }
    case 8: {
        auto e = std::make_shared<BoardStickerSyncEvent>();
        e->type = readInt(d, L("type"));
        e->color = readU8(d, L("color"));
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        event = e;
        break;
    }
    default:
        return nullptr;
    }

    // Reached only with an event in hand, since the default case has returned. writeBoardDetail
    // writes the same keys ahead of its switch.
    event->creator_id = readInt(d, L("creator_id"));
    event->object_id = readS16(d, L("object_id"));
    event->z = readInt(d, L("z"));
    event->page = readS16(d, L("page"));

    if (objectType == 0) {
        const auto *tag = static_cast<const BoardTagSyncEvent *>(event.get());
        // raw is the whole message as received, handed down through the readers for this entry
        // alone. It goes in with the last arg call, so a "%1" inside the text is not taken for a
        // marker by a later one.
        LOG_INFO(QStringLiteral("TEST_WB:event->base=%1,event->limit=%2,event->creatorId=%3,json_data=%4")
                     .arg(tag->base)
                     .arg(tag->limit)
                     .arg(tag->creator_id)
                     .arg(WYX::payloadText(raw)));
    }
    return event;
}

// Reads a courseware state command in two layers: the cw_ fields sit directly in data, while
// detail holds what belongs to the kind that cw_cmd_type names. The number is not copied into the
// object here, yet writeCWDetail switches on the object's own cw_cmd_type, so the class has to
// supply it.
std::shared_ptr<CWStateSyncCmd> readCWState(const QJsonObject &data, const QByteArray &raw)
{
    const qint32 cwCmdType = readInt(data, L("cw_cmd_type"));
    const QJsonObject d = data.value(L("detail")).toObject();
    std::shared_ptr<CWStateSyncCmd> cmd;
    switch (cwCmdType) {
    case 1:
        cmd = readBoardEvent(d, raw);
        break;
    case 2: {
        auto c = std::make_shared<MainViewSyncCommand>();
        c->pos = readInt(d, L("pos"));
        cmd = c;
        break;
    }
    case 3: {
        auto c = std::make_shared<PPTSyncCommand>();
        c->step = readInt(d, L("step"));
        c->slide = readInt(d, L("slide"));
        c->flag = readInt(d, L("flag"));
        cmd = c;
        break;
    }
    case 4: {
        auto c = std::make_shared<PDFSyncCommand>();
        c->page = readInt(d, L("page"));
        c->offset = readInt(d, L("offset"));
        cmd = c;
        break;
    }
    case 5: {
        auto c = std::make_shared<MediaSyncCommand>();
        c->pos = readInt(d, L("pos"));
        c->flag = readInt(d, L("flag"));
        // A peer may send 0 or 1; a boolean (what we write) or anything else counts as set.
        const QJsonValue necessary = d.value(L("necessary"));
        c->necessary = !necessary.isDouble() || necessary.toDouble() != 0.0;
        cmd = c;
        break;
    }
    case 6: {
        auto c = std::make_shared<H5CWSyncCommand>();
        c->total_page = readInt(d, L("total_page"));
        c->curr_page = readInt(d, L("curr_page"));
        c->flag = readInt(d, L("flag"));
        cmd = c;
        break;
    }
    case 7: {
        auto c = std::make_shared<RcCWSyncCommand>();
        c->data = readString(d, L("data"));
        cmd = c;
        break;
    }
    default:
        return nullptr;
    }
    // Catches the null from readBoardEvent; the other cases have set cmd or returned. Without it
    // the assignments below would go through a null pointer.
    if (!cmd)
        return nullptr;
    cmd->cw_id = readInt(data, L("cw_id"));
    cmd->cw_zorder = readInt(data, L("cw_zorder"));
    cmd->cw_sync_type = readInt(data, L("cw_sync_type"));
    return cmd;
}

// Turns the type number and the data object into the matching command. Null means that the number
// names no class or that a nested reader refused its own number. ver and to_uid are left to
// ConvertJsonToSyncCmd, because they sit beside data and not in it.
std::shared_ptr<BaseCmd> readCommand(qint32 type, const QJsonObject &d, const QByteArray &raw)
{
    switch (syncCmdType(type)) {
    case SyncCmdType::ChatEvent: {
        auto c = std::make_shared<ChatEvent>();
        c->uid = readInt(d, L("uid"));
        // msg is a byte buffer of fixed size, so the text is converted to UTF-8 before it is
        // measured; a limit counted in characters could be exceeded by text outside ASCII.
        const QByteArray text = readString(d, L("msg")).toUtf8();
        // The cut may fall inside a multi-byte character; the receiver's decoding copes.
        const int n = qMin(text.size(), int(sizeof(c->msg)) - 1);
        std::memcpy(c->msg, text.constData(), static_cast<size_t>(n));
        return c;
    }
    case SyncCmdType::HandupCmd: {
        auto c = std::make_shared<HandupCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::WindowStateSyncCmd: {
        auto c = std::make_shared<WindowStateSyncCmd>();
        c->state = readInt(d, L("state"));
        return c;
    }
    case SyncCmdType::CWMetaSyncCmd: {
        auto c = std::make_shared<CWMetaSyncCmd>();
        c->cw_id = readInt(d, L("cw_id"));
        c->cw_zorder = readInt(d, L("cw_zorder"));
        c->cw_type = readInt(d, L("cw_type"));
        c->cw_flags = readInt(d, L("cw_flags"));
        c->uid = readInt(d, L("uid"));
        c->cw_name = readString(d, L("cw_name"));
        c->cw_netpath = readString(d, L("cw_netpath"));
        c->cw_ori_url = readString(d, L("cw_ori_url"));
        c->cw_conv_url = readString(d, L("cw_conv_url"));
        c->cw_package_url = readString(d, L("cw_package_url"));
        c->bookmark = readRecords<CWBookmark>(d, L("bookmark"), readBookmark);
        replaceUrl(c->cw_ori_url);
        replaceUrl(c->cw_conv_url);
        replaceUrl(c->cw_package_url);
        return c;
    }
    case SyncCmdType::CWStateSyncCmd:
        return readCWState(d, raw);
    case SyncCmdType::CWTotalStateSyncCmd: {
        auto c = std::make_shared<CWTotalStateSyncCmd>();
        c->max_id = readInt(d, L("max_id"));
        return c;
    }
    case SyncCmdType::PraiseCmd: {
        auto c = std::make_shared<PraiseCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::ReportEchoCmd: {
        auto c = std::make_shared<ReportEchoCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::UserCameraStateCmd: {
        auto c = std::make_shared<UserCameraStateCmd>();
        c->data = readRecords<BigViewState>(d, L("data"), readBigView);
        return c;
    }
    case SyncCmdType::RotateStageData: {
        auto c = std::make_shared<RotateStageData>();
        c->is_on = readBool(d, L("is_on"));
        c->time = readInt(d, L("time"));
        return c;
    }
    case SyncCmdType::PraiseRankingData:
        return std::make_shared<PraiseRankingData>();
    case SyncCmdType::AnswerCardSyncCmd: {
        auto c = std::make_shared<AnswerCardSyncCmd>();
        c->options = readStrings(d, L("options"));
        c->results = readStrings(d, L("results"));
        // The member is state but the key is "type". It lives inside data and is separate from the
        // type number of the envelope; writeData uses the same pairing.
        c->state = readInt(d, L("type"));
        return c;
    }
    case SyncCmdType::ScoreSyncCmd: {
        auto c = std::make_shared<ScoreSyncCmd>();
        // This uid is unsigned, unlike those read with readInt: 3000000000 is kept, where readInt
        // would give 0.
        c->uid = readU32(d, L("uid"));
        c->user_name = readString(d, L("user_name"));
        c->item_url = readString(d, L("item_url"));
        replaceUrl(c->item_url);
        return c;
    }
    case SyncCmdType::GadgetDestroyCmd: {
        auto c = std::make_shared<GadgetDestroyCmd>();
        c->type = readInt(d, L("type"));
        return c;
    }
    case SyncCmdType::DiceGadgetPlayCmd: {
        auto c = std::make_shared<DiceGadgetPlayCmd>();
        c->number = readU8(d, L("number"));
        return c;
    }
    case SyncCmdType::RaceGadgetStartCmd: {
        auto c = std::make_shared<RaceGadgetStartCmd>();
        c->uid = readInt(d, L("uid"));
        c->student = readU8(d, L("student"));
        return c;
    }
    case SyncCmdType::RaceGadgetFinishCmd: {
        auto c = std::make_shared<RaceGadgetFinishCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::TimerGadgetStartCmd: {
        auto c = std::make_shared<TimerGadgetStartCmd>();
        c->time = readInt(d, L("time"));
        return c;
    }
    case SyncCmdType::PPTTriggerSyncCommand: {
        auto c = std::make_shared<PPTTriggerSyncCommand>();
        c->cw_id = readInt(d, L("cw_id"));
        c->element_id = readString(d, L("element_id"));
        c->flag = readInt(d, L("flag"));
        c->value = readInt(d, L("value"));
        return c;
    }
    case SyncCmdType::AnswerSheetUserCmd: {
        auto c = std::make_shared<AnswerSheetUserCmd>();
        c->id = readInt(d, L("id"));
        c->page = readInt(d, L("page"));
        c->nick_name = readString(d, L("nick_name"));
        c->group_name = readString(d, L("group_name"));
        return c;
    }
    case SyncCmdType::AnswerSheetBoardCmd: {
        auto c = std::make_shared<AnswerSheetBoardCmd>();
        c->boardId = readInt(d, L("boardId"));
        return c;
    }
    case SyncCmdType::AnswerSheetActionCmd: {
        auto c = std::make_shared<AnswerSheetActionCmd>();
        c->page = readInt(d, L("page"));
        c->action = readInt(d, L("action"));
        return c;
    }
    case SyncCmdType::UserAFKStateChangedCmd: {
        auto c = std::make_shared<UserAFKStateChangedCmd>();
        c->uid = readInt(d, L("uid"));
        c->state = readInt(d, L("state"));
        return c;
    }
    case SyncCmdType::PKMetaSyncCmd: {
        auto c = std::make_shared<PKMetaSyncCmd>();
        const QJsonValue available = d.value(L("available"));
        // Absent or not a boolean means true; readBool would turn a message without the key into
        // false.
        c->available = available.isBool() ? available.toBool() : true;
        c->groups = readRecords<PKGroupScore>(d, L("groups"), readGroup);
        c->user_info_length = readInt(d, L("user_info_length"));
        return c;
    }
    case SyncCmdType::UserDeviceAuthorizationStateCmd: {
        auto c = std::make_shared<UserDeviceAuthorizationStateCmd>();
        // Peers send numbers above the signed range and numeric strings here.
        c->state_bits = d.value(L("state_bits")).toVariant().toUInt();
        return c;
    }
    case SyncCmdType::PreOpenCameraCmd:
        return std::make_shared<PreOpenCameraCmd>();
    default:
        return nullptr;
    }
}

// The compact JSON text of one object, written straight out. The bytes are those QJsonDocument
// gives for the same object (keys in QJsonObject's sorted order, the same number and string
// forms), so peers and stored records see no change; building a QJsonObject first cost most of
// a write.
class JsonText
{
public:
    // The start is taken before the value's text is appended, then field records the slice. After
    // add("b", 7) and add("a", 12) the buffer holds "712", with b at 0 to 1 and a at 1 to 3, and
    // text gives {"a":12,"b":7}.
    JsonText &add(L key, qint64 value)
    {
        const int from = m_values.size();
        m_values += QByteArray::number(value);
        return field(key, from);
    }
    // Needed for overload resolution: an int converts equally well to qint64 and to bool, so
    // without this exact match such a call would be ambiguous.
    JsonText &add(L key, qint32 value) { return add(key, qint64(value)); }
    // A char pointer converts to bool in preference to QString, so a string literal passed as the
    // value would be written as true; pass text as a QString.
    JsonText &add(L key, bool value)
    {
        const int from = m_values.size();
        m_values += value ? "true" : "false";
        return field(key, from);
    }
    JsonText &add(L key, const QString &value)
    {
        const int from = m_values.size();
        appendString(m_values, value);
        return field(key, from);
    }
    // An object or array already written as text.
    JsonText &addText(L key, const QByteArray &json)
    {
        // The text is taken as it stands, neither checked nor escaped, so it has to be a complete
        // JSON value, such as the result of text or arrayText.
        const int from = m_values.size();
        m_values += json;
        return field(key, from);
    }

    // Puts the recorded fields in key order and copies their slices into one object. The order of
    // the add calls does not matter: the envelope, added as ver, type, to_uid, data, comes out as
    // data, to_uid, type, ver. Without fields the result is {}.
    QByteArray text() const
    {
        // Few fields: an insertion order by key, the last of equal keys kept, as inserting into
        // an object keeps it.
        QVarLengthArray<int, 24> order;
        for (int i = 0; i < m_fields.size(); ++i) {
            int at = 0;
            while (at < order.size() && keyLess(m_fields[order[at]].key, m_fields[i].key))
                ++at;
            // The scan stopped at the first key that is not smaller. If it is equal, the later
            // field takes its place; the earlier value stays in m_values but is not copied.
            if (at < order.size() && m_fields[order[at]].key == m_fields[i].key)
                order[at] = i;
            else
                order.insert(at, i);
        }
        QByteArray out;
        out.reserve(m_values.size() + 16 * order.size() + 2);
        out += '{';
        for (int n = 0; n < order.size(); ++n) {
            const Field &f = m_fields[order[n]];
            if (n > 0)
                out += ',';
            out += '"';
            // Keys go out without escaping, so they must be plain ASCII without quotes,
            // backslashes or control characters, as the literals here are.
            out.append(f.key.data(), f.key.size());
            out += "\":";
            out.append(m_values.constData() + f.from, f.to - f.from);
        }
        out += '}';
        return out;
    }

    static void appendString(QByteArray &out, const QString &s);

private:
    // One recorded field, its value being the half-open slice from..to of m_values. Offsets are
    // kept because the buffer may move as it grows. The key owns nothing, so the characters behind
    // it must outlive the JsonText, as string literals do.
    struct Field
    {
        L key;
        int from;
        int to;
    };
    // Byte order, with a prefix placed before the longer key: pos and pos_x agree in their 3
    // common bytes, and 3 is less than 5, so pos comes first.
    static bool keyLess(L a, L b)
    {
        const int n = std::min(a.size(), b.size());
        const int c = std::memcmp(a.data(), b.data(), size_t(n));
        return c < 0 || (c == 0 && a.size() < b.size());
    }
    // Closes the slice that began at from, so it must run straight after the value was appended
    // and before anything else is.
    JsonText &field(L key, int from)
    {
        m_fields.append(Field{key, from, m_values.size()});
        return *this;
    }

    // Room for 24 fields without a heap allocation; the largest object written below, a player
    // event, has 18. More would still work, with storage from the heap.
    QVarLengthArray<Field, 24> m_fields;
    QByteArray m_values;
};

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8; a lone
// surrogate, which has no UTF-8 form, as its \u escape.
void JsonText::appendString(QByteArray &out, const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const ushort *p = s.utf16();
    const ushort *end = p + s.size();
    while (p != end) {
        const ushort u = *p++;
        // Printable ASCII goes out unchanged, and so does 0x7F, which JSON allows unescaped. The
        // slash is not escaped either.
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            out += char(u);
        } else if (u < 0x80) {
            out += '\\';
            switch (u) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '\b': out += 'b'; break;
            case '\f': out += 'f'; break;
            case '\n': out += 'n'; break;
            case '\r': out += 'r'; break;
            case '\t': out += 't'; break;
            default:
                out += "u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            }
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            // Reading the low half also steps past it. The condition tests p != end first, so a
            // high half that ends the string causes no read beyond it. U+1F600, stored as D83D
            // DE00, becomes the bytes F0 9F 98 80.
            const uint c = QChar::surrogateToUcs4(u, *p++);
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            out += "\\u";
            out += hex[u >> 12];
            out += hex[(u >> 8) & 0xF];
            out += hex[(u >> 4) & 0xF];
            out += hex[u & 0xF];
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    out += '"';
}

// A JSON array of the items' texts.
template <typename List, typename WriteFn>
QByteArray arrayText(const List &items, WriteFn write)
{
    QByteArray out;
    out += '[';
    bool first = true;
    for (const auto &item : items) {
        // The comma goes in front of each item but the first, so none trails, and an empty list
        // gives [].
        if (!first)
            out += ',';
        first = false;
        out += write(item);
    }
    out += ']';
    return out;
}

QByteArray pointText(const ShapeSyncPoint &p)
{
    return JsonText().add(L("p"), p.p).add(L("x"), p.x).add(L("y"), p.y).text();
}

QByteArray stringArray(const QVector<QString> &list)
{
    return arrayText(list, [](const QString &s) {
        QByteArray out;
        JsonText::appendString(out, s);
        return out;
    });
}

// Adds the shared keys to the caller's object rather than returning one, because in the message
// they lie side by side with the fields of the concrete event. The order of the calls is free,
// since text sorts by key.
void writeMultimedia(const BoardMultimediaSyncEvent &e, JsonText &d)
{
    d.add(L("key"), e.key);
    d.add(L("pos"), e.pos);
    d.add(L("time"), e.time);
    d.add(L("loop"), e.loop);
    d.add(L("play"), e.play);
    d.add(L("name"), e.name);
    d.add(L("url"), e.url);
    d.add(L("pos_x"), e.pos_x);
    d.add(L("pos_y"), e.pos_y);
}

// Signed 8- and 16-bit fields travel with their sign.
qint32 s8(quint8 v) { return static_cast<qint8>(v); }

// Writes the detail object of a board event, the reverse of readBoardEvent. The five common fields
// are added for any object_type. Each case then checks the real class with a dynamic_cast, which
// is null on a mismatch, so an event whose number and class disagree carries the common fields
// alone.
QByteArray writeBoardDetail(const BoardSyncEvent &event)
{
    JsonText d;
    d.add(L("object_type"), s8(event.object_type));
    d.add(L("z"), qint32(event.z));
    d.add(L("page"), qint32(event.page));
    d.add(L("object_id"), qint32(event.object_id));
    d.add(L("creator_id"), qint32(event.creator_id));

    switch (event.object_type) {
    case 0:
        if (const auto *e = dynamic_cast<const BoardTagSyncEvent *>(&event)) {
            d.add(L("base"), qint32(e->base));
            d.add(L("limit"), qint32(e->limit));
        }
        break;
    case 1:
        if (const auto *e = dynamic_cast<const BoardTextSyncEvent *>(&event)) {
            d.add(L("pos_x"), qint32(e->pos_x));
            d.add(L("pos_y"), qint32(e->pos_y));
            d.add(L("width"), qint32(e->width));
            d.add(L("height"), qint32(e->height));
            d.add(L("color"), s8(e->color));
            d.add(L("value"), e->value);
            d.add(L("font_size"), s8(e->font_size));
        }
        break;
    case 2:
        if (const auto *e = dynamic_cast<const BoardPictureSyncEvent *>(&event)) {
            d.add(L("pos_x"), qint32(e->pos_x));
            d.add(L("pos_y"), qint32(e->pos_y));
            d.add(L("width"), qint32(e->width));
            d.add(L("height"), qint32(e->height));
            d.add(L("path"), e->path);
            d.add(L("angle"), qint32(e->angle));
        }
        break;
    case 3:
    case 4:
        if (const auto *e = dynamic_cast<const BoardShapeSyncEvent *>(&event)) {
            d.add(L("type"), qint32(e->type));
            d.add(L("width"), qint32(e->width));
            d.add(L("color"), qint32(e->color));
            d.add(L("style"), qint32(e->style));
            if (event.object_type == 3) {
                // The format has places for exactly two points, so with another count both keys
                // are left out. A reader then takes the missing points as zeros.
                if (e->points.size() == 2) {
                    d.addText(L("point1"), pointText(e->points.at(0)));
                    d.addText(L("point2"), pointText(e->points.at(1)));
                }
            } else {
                d.addText(L("points"), arrayText(e->points, pointText));
            }
        }
        break;
    case 5:
        if (const auto *e = dynamic_cast<const BoardAudioSyncEvent *>(&event))
            writeMultimedia(*e, d);
        break;
    case 6:
        if (const auto *e = dynamic_cast<const BoardVideoSyncEvent *>(&event)) {
            writeMultimedia(*e, d);
            d.add(L("icon"), e->icon);
        }
        break;
    case 7:
        if (const auto *e = dynamic_cast<const BoardPlayerSyncEvent *>(&event)) {
            writeMultimedia(*e, d);
            d.add(L("mid"), e->mid);
            d.add(L("max"), e->max);
            d.add(L("width"), qint32(e->width));
            d.add(L("height"), qint32(e->height));
        }
        break;
    case 8:
        if (const auto *e = dynamic_cast<const BoardStickerSyncEvent *>(&event)) {
            d.add(L("type"), qint32(e->type));
            d.add(L("color"), s8(e->color));
            d.add(L("width"), qint32(e->width));
            d.add(L("height"), qint32(e->height));
            d.add(L("pos_x"), qint32(e->pos_x));
            d.add(L("pos_y"), qint32(e->pos_y));
        }
        break;
    default:
        break;
    }
    return d.text();
}

// Writes the part of a courseware state command that depends on cw_cmd_type. A number without a
// case, or a class that does not fit its number, gives {}, so detail is a valid object either way.
QByteArray writeCWDetail(const CWStateSyncCmd &cmd)
{
    JsonText d;
    switch (cmd.cw_cmd_type) {
    case 1:
        if (const auto *c = dynamic_cast<const BoardSyncEvent *>(&cmd))
            return writeBoardDetail(*c);
        break;
    case 2:
        if (const auto *c = dynamic_cast<const MainViewSyncCommand *>(&cmd))
            d.add(L("pos"), c->pos);
        break;
    case 3:
        if (const auto *c = dynamic_cast<const PPTSyncCommand *>(&cmd)) {
            d.add(L("step"), c->step);
            d.add(L("slide"), c->slide);
            d.add(L("flag"), c->flag);
        }
        break;
    case 4:
        if (const auto *c = dynamic_cast<const PDFSyncCommand *>(&cmd)) {
            d.add(L("page"), c->page);
            d.add(L("offset"), c->offset);
        }
        break;
    case 5:
        if (const auto *c = dynamic_cast<const MediaSyncCommand *>(&cmd)) {
            d.add(L("pos"), c->pos);
            d.add(L("flag"), c->flag);
            d.add(L("necessary"), c->necessary);
        }
        break;
    case 6:
        if (const auto *c = dynamic_cast<const H5CWSyncCommand *>(&cmd)) {
            d.add(L("total_page"), c->total_page);
            d.add(L("curr_page"), c->curr_page);
            d.add(L("flag"), c->flag);
        }
        break;
    case 7:
        if (const auto *c = dynamic_cast<const RcCWSyncCommand *>(&cmd))
            d.add(L("data"), c->data);
        break;
    default:
        break;
    }
    return d.text();
}

// The data object of a command; a class that does not match its type number writes nothing.
QByteArray writeData(const BaseCmd &cmd)
{
    JsonText d;
    // Switches on the same names as readCommand. A new command with fields needs a case in both,
    // or its data will pass in one direction only.
    switch (syncCmdType(cmd.type)) {
    case SyncCmdType::ChatEvent:
        if (const auto *c = dynamic_cast<const ChatEvent *>(&cmd)) {
            d.add(L("uid"), c->uid);
            // qstrnlen stops at the first zero byte or at the end of the buffer, so a msg without
            // a terminator is not read past its end. A character cut in the middle decodes to a
            // replacement character.
            d.add(L("msg"), QString::fromUtf8(c->msg, static_cast<int>(qstrnlen(c->msg, sizeof(c->msg)))));
        }
        break;
    case SyncCmdType::HandupCmd:
        if (const auto *c = dynamic_cast<const HandupCmd *>(&cmd))
            d.add(L("uid"), c->uid);
        break;
    case SyncCmdType::WindowStateSyncCmd:
        if (const auto *c = dynamic_cast<const WindowStateSyncCmd *>(&cmd))
            d.add(L("state"), c->state);
        break;
    case SyncCmdType::CWMetaSyncCmd:
        if (const auto *c = dynamic_cast<const CWMetaSyncCmd *>(&cmd)) {
            d.add(L("cw_id"), c->cw_id);
            d.add(L("cw_zorder"), c->cw_zorder);
            d.add(L("cw_type"), c->cw_type);
            d.add(L("cw_flags"), c->cw_flags);
            d.add(L("uid"), c->uid);
            d.add(L("cw_name"), c->cw_name);
            d.add(L("cw_netpath"), c->cw_netpath);
            d.add(L("cw_ori_url"), c->cw_ori_url);
            d.add(L("cw_conv_url"), c->cw_conv_url);
            d.add(L("cw_package_url"), c->cw_package_url);
            d.addText(L("bookmark"), arrayText(c->bookmark, [](const CWBookmark &b) {
                          return JsonText().add(L("pos"), b.pos).add(L("desc"), b.desc).text();
                      }));
        }
        break;
    case SyncCmdType::CWStateSyncCmd:
        if (const auto *c = dynamic_cast<const CWStateSyncCmd *>(&cmd)) {
            d.add(L("cw_id"), c->cw_id);
            d.add(L("cw_cmd_type"), c->cw_cmd_type);
            d.add(L("cw_zorder"), c->cw_zorder);
            d.add(L("cw_sync_type"), c->cw_sync_type);
            d.addText(L("detail"), writeCWDetail(*c));
        }
        break;
    case SyncCmdType::CWTotalStateSyncCmd:
        if (const auto *c = dynamic_cast<const CWTotalStateSyncCmd *>(&cmd))
            d.add(L("max_id"), qint32(c->max_id));
        break;
    case SyncCmdType::PraiseCmd:
        if (const auto *c = dynamic_cast<const PraiseCmd *>(&cmd))
            d.add(L("uid"), c->uid);
        break;
    case SyncCmdType::ReportEchoCmd:
        if (const auto *c = dynamic_cast<const ReportEchoCmd *>(&cmd))
            d.add(L("uid"), c->uid);
        break;
    case SyncCmdType::UserCameraStateCmd:
        if (const auto *c = dynamic_cast<const UserCameraStateCmd *>(&cmd)) {
            d.addText(L("data"), arrayText(c->data, [](const BigViewState &s) {
                          return JsonText()
                              .add(L("uid"), s.uid)
                              .add(L("x"), s.x)
                              .add(L("y"), s.y)
                              .add(L("index"), s.index)
                              .add(L("state"), s.state)
                              .add(L("width"), s.width)
                              .add(L("height"), s.height)
                              .add(L("position"), s.position)
                              .text();
                      }));
        }
        break;
    case SyncCmdType::RotateStageData:
        if (const auto *c = dynamic_cast<const RotateStageData *>(&cmd)) {
            // The cast selects the bool overload whatever type the member has, so true or false is
            // written; readBool would read a 1 as false.
            d.add(L("is_on"), bool(c->is_on));
            d.add(L("time"), c->time);
        }
        break;
    case SyncCmdType::AnswerCardSyncCmd:
        if (const auto *c = dynamic_cast<const AnswerCardSyncCmd *>(&cmd)) {
            d.addText(L("options"), stringArray(c->options));
            d.addText(L("results"), stringArray(c->results));
            d.add(L("type"), c->state);
        }
        break;
    case SyncCmdType::ScoreSyncCmd:
        if (const auto *c = dynamic_cast<const ScoreSyncCmd *>(&cmd)) {
            // Widened to a signed 64-bit number, which holds the whole unsigned 32-bit range:
            // 3000000000 is written as such and not as a negative number. readU32 accepts both
            // forms.
            d.add(L("uid"), static_cast<qint64>(c->uid));
            d.add(L("user_name"), c->user_name);
            d.add(L("item_url"), c->item_url);
        }
        break;
    case SyncCmdType::GadgetDestroyCmd:
        if (const auto *c = dynamic_cast<const GadgetDestroyCmd *>(&cmd))
            d.add(L("type"), c->type);
        break;
    case SyncCmdType::DiceGadgetPlayCmd:
        if (const auto *c = dynamic_cast<const DiceGadgetPlayCmd *>(&cmd))
            d.add(L("number"), qint32(c->number));
        break;
    case SyncCmdType::RaceGadgetStartCmd:
        if (const auto *c = dynamic_cast<const RaceGadgetStartCmd *>(&cmd)) {
            d.add(L("uid"), c->uid);
            d.add(L("student"), qint32(c->student));
        }
        break;
    case SyncCmdType::RaceGadgetFinishCmd:
        if (const auto *c = dynamic_cast<const RaceGadgetFinishCmd *>(&cmd))
            d.add(L("uid"), c->uid);
        break;
    case SyncCmdType::TimerGadgetStartCmd:
        if (const auto *c = dynamic_cast<const TimerGadgetStartCmd *>(&cmd))
            d.add(L("time"), c->time);
        break;
    case SyncCmdType::PPTTriggerSyncCommand:
        if (const auto *c = dynamic_cast<const PPTTriggerSyncCommand *>(&cmd)) {
            d.add(L("cw_id"), c->cw_id);
            d.add(L("element_id"), c->element_id);
            d.add(L("flag"), c->flag);
            d.add(L("value"), c->value);
        }
        break;
    case SyncCmdType::AnswerSheetUserCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetUserCmd *>(&cmd)) {
            d.add(L("id"), c->id);
            d.add(L("page"), c->page);
            d.add(L("nick_name"), c->nick_name);
            d.add(L("group_name"), c->group_name);
        }
        break;
    case SyncCmdType::AnswerSheetBoardCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetBoardCmd *>(&cmd))
            d.add(L("boardId"), c->boardId);
        break;
    case SyncCmdType::AnswerSheetActionCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetActionCmd *>(&cmd)) {
            d.add(L("page"), c->page);
            d.add(L("action"), c->action);
        }
        break;
    case SyncCmdType::PKMetaSyncCmd:
        if (const auto *c = dynamic_cast<const PKMetaSyncCmd *>(&cmd)) {
            d.add(L("available"), bool(c->available));
            d.addText(L("groups"), arrayText(c->groups, [](const PKGroupScore &g) {
                          return JsonText().add(L("id"), g.id).add(L("praise_count"), g.praise_count).text();
                      }));
            d.add(L("user_info_length"), c->user_info_length);
        }
        break;
    default:
        // Praise ranking and pre-open camera have no fields; AFK and device authorisation are
        // only received; other numbers name no class.
        break;
    }
    return d.text();
}

} // namespace

// Turns received text into a command. Null covers text that does not parse or is no object, an
// envelope without type, and a number that selects no class at any level. Other fields that are
// missing or of the wrong kind do not lead to null; they take the fallback of their reader.
std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(QByteArray data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // A parse error leaves an empty document, so this single test also covers damaged and empty
    // input.
    if (!doc.isObject())
        return nullptr;
    const QJsonObject root = doc.object();
    const auto typeIt = root.constFind(L("type"));
    if (typeIt == root.constEnd())
        return nullptr;
    const qint32 type = toInt32(typeIt.value());
    // If data is missing or not an object, toObject gives an empty one and the readers fall back
    // field by field.
    std::shared_ptr<BaseCmd> cmd = readCommand(type, root.value(L("data")).toObject(), data);
    if (!cmd)
        return nullptr;
    // No default here: a command without "ver" reads as version 0.
    cmd->to_uid = readInt(root, L("to_uid"));
    cmd->ver = readInt(root, L("ver"));
    return cmd;
}

// Gives an empty byte array for a null command, otherwise an object with all four keys, even when
// data is {}. A HandupCmd with type 2, uid 7, to_uid 0 and ver 1 becomes
// {"data":{"uid":7},"to_uid":0,"type":2,"ver":1}.
QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd)
{
    if (!cmd)
        return QByteArray();
    return JsonText()
        .add(L("ver"), cmd->ver)
        .add(L("type"), cmd->type)
        .add(L("to_uid"), cmd->to_uid)
        .addText(L("data"), writeData(*cmd))
        .text();
}

// Replaces both legacy hosts with the current one, in place. Each occurrence in the text is
// replaced without parsing the URL, so a host name inside a path or query changes too. A URL that
// contains neither host stays as it is and is not logged.
void replaceUrl(QString &url)
{
    static const QString legacy[] = {QStringLiteral(TAVRIN_LEGACY_COURSE_HOST_1),
                                     QStringLiteral(TAVRIN_LEGACY_COURSE_HOST_2)};
    static const QString current = QStringLiteral(TAVRIN_COURSE_FILE_HOST);
    const QString original = url;
    for (const QString &host : legacy) {
        // An empty pattern would insert the host between every character.
        if (!host.isEmpty())
            url.replace(host, current, Qt::CaseSensitive);
    }
    // Both strings go to one arg call, which fills the two markers in a single pass. Chained calls
    // could take a percent escape in the original URL, such as %2F, for the second marker.
    if (url != original)
        LOG_INFO(QStringLiteral("replaceUrl:originalUrl=%1,url=%2").arg(original, url));
}

} // namespace KX
