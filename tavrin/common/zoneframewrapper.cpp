/*
 * Bridges the conferencing SDK and the Qt side of the program through one shared wrapper object.
 * Calls going out turn commands into JSON or state bits and hand them to the room object, which
 * exists only between a successful Init and Uninit; without it they mostly return -1 or do
 * nothing. Callbacks coming in on SDK threads copy their data and re-emit it as signals, which is
 * why registerMetaTypes has to name the argument types. The answer sheet flag ties both directions
 * together: room notifications set it, and the pen and auth setters obey it.
 */
#include "zoneframewrapper.h"

#include "klocale.h"
#include "serverconfig.h"
#include "logbounds.h"
#include "wyxlog.h"

#include <QHash>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace KX {
namespace {

// Created by instance() and cleared by deleteInstance(), so a later instance() call starts with a
// fresh wrapper that needs its own Init.
ZoneFrameWrapper *g_wrapper = nullptr;

constexpr uint kRotateStageKey = 0x06000000;
constexpr int kServiceUrlEndpoint = 57;
// Bit 10 has the value 1024, so a room_mode of 1025 (1024 + 1) means the answer sheet is on and a
// room_mode of 1 means it is off.
constexpr uint kAnswerSheetModeBit = 1u << 10;

QString joined(const QStringList &parts) { return parts.join(QLatin1Char(',')); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Copies a C string from the SDK into a QString, reading null as empty text, so a signal never
// depends on the SDK's pointer.
QString text(const char *value) { return QString::fromUtf8(value ? value : ""); }

// Makes a deep copy, so a queued signal does not point into an SDK buffer that may be gone when
// the slot runs. The length check matters: QByteArray takes a negative length as a request to
// measure the data up to a NUL, which binary data need not contain.
QByteArray copyOf(const void *data, int len)
{
    if (!data || len <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(data), len);
}

QString userLogString(const MultiSdk::UserInfo &u)
{
    return QStringLiteral("{uid=%1,identity=%2,state_bits=%3,nick_name=%4,group_id=%5,group_name=%6}")
        .arg(u.uid)
        .arg(int(u.identity))
        .arg(u.state_bits)
        .arg(QString::fromStdString(u.nick_name))
        .arg(u.group_id)
        .arg(QString::fromStdString(u.group_name));
}

// The "VideoFrame" meta-type owns its planes, so a queued frame outlives the SDK's buffers.
void destroyVideoFrame(void *where)
{
    // The planes came from malloc in copyPlane, so they go back through free, which accepts null
    // for a plane that was not copied. Only the destructor is run on the frame itself, because Qt
    // owns the memory at where.
    auto *frame = static_cast<MultiSdk::VideoFrame *>(where);
    std::free(frame->y);
    std::free(frame->u);
    std::free(frame->v);
    frame->~VideoFrame();
}

// Returns null for a missing plane, a zero size or a failed allocation, so whoever reads a copied
// frame must check each plane before use.
unsigned char *copyPlane(const unsigned char *from, size_t size)
{
    if (!from || size == 0)
        return nullptr;
    auto *plane = static_cast<unsigned char *>(std::malloc(size));
    if (plane)
        std::memcpy(plane, from, size);
    return plane;
}

// Qt calls this to build a frame in memory it has already reserved, with a null copy when it wants
// a default value. Since destroyVideoFrame frees y, u and v in every case, a new VideoFrame has to
// start with null planes or have them set here.
void *constructVideoFrame(void *where, const void *copy)
{
    auto *frame = new (where) MultiSdk::VideoFrame;
    if (!copy)
        return frame;
    const auto &from = *static_cast<const MultiSdk::VideoFrame *>(copy);
    frame->width = from.width;
    frame->height = from.height;
    frame->stride_y = from.stride_y;
    frame->stride_u = from.stride_u;
    frame->stride_v = from.stride_v;
    frame->reserved = 0;
    // Plane sizes come from stride times rows, not from the width, because rows may be padded.
    // Chroma rows are half the height rounded up: a height of 5 gives (5 + 1) / 2 = 3 rows, so the
    // last odd luma row keeps its colour. A negative stride counts as 0 and leaves that plane
    // null.
    if (from.width > 0 && from.height > 0) {
        const size_t rows = size_t(from.height);
        const size_t chromaRows = size_t(from.height + 1) / 2;
        frame->y = copyPlane(from.y, rows * size_t(qMax(0, from.stride_y)));
        frame->u = copyPlane(from.u, chromaRows * size_t(qMax(0, from.stride_u)));
        frame->v = copyPlane(from.v, chromaRows * size_t(qMax(0, from.stride_v)));
    }
    return frame;
}

} // namespace

// Gives the number of flags followed by their numeric values: two flags with the values 2 and 8
// become c2(2,8).
QString toLogString(const QList<MultiSdk::UserStateFlag> &flags)
{
    QStringList numbers;
    for (MultiSdk::UserStateFlag flag : flags)
        numbers << QString::number(uint(flag));
    return QStringLiteral("c%1(%2)").arg(flags.size()).arg(numbers.join(QLatin1Char(',')));
}

ZoneFrameWrapper *ZoneFrameWrapper::instance()
{
    if (!g_wrapper)
        g_wrapper = new ZoneFrameWrapper;
    return g_wrapper;
}

void ZoneFrameWrapper::deleteInstance()
{
    // Call Uninit before this. The destructor leaves the room object alone, and that object still
    // holds the pointer to this wrapper that Init gave it as its callback target.
    delete g_wrapper;
    g_wrapper = nullptr;
}

ZoneFrameWrapper::ZoneFrameWrapper(QObject *parent) : QObject(parent) {}

// The room object is not touched here: Uninit releases it.
ZoneFrameWrapper::~ZoneFrameWrapper() = default;

// Queued signals look up argument types by the name written in the signal's signature, so each
// type must be registered under the spelling used there. Init calls this on each attempt;
// registering the same name and type again is harmless in Qt.
void ZoneFrameWrapper::registerMetaTypes()
{
    qRegisterMetaType<QMultiMap<qint32, QByteArray>>("QMultiMap<qint32, QByteArray>");
    qRegisterMetaType<QVector<uint>>("QVector<uint>");
    // VideoFrame is registered by hand because its copy must duplicate the planes, which the
    // type's own copy would not do under the ownership kept here. The static runs the registration
    // once. MovableType lets Qt relocate a frame byte by byte, which suits a record whose planes
    // are plain pointers.
    static const int videoFrameType = QMetaType::registerType(
        "VideoFrame", nullptr, nullptr, destroyVideoFrame, constructVideoFrame, int(sizeof(MultiSdk::VideoFrame)),
        QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::MovableType, nullptr);
    Q_UNUSED(videoFrameType)
    qRegisterMetaType<MultiSdk::UserInfo>("UserInfo");
    // The same type is registered under its short name above and its declared name here, so that
    // both spellings resolve in a queued connection.
    qRegisterMetaType<MultiSdk::UserInfo>();
    qRegisterMetaType<QMap<uint, QByteArray>>("QMap<unsigned, QByteArray>");
    // The current-device signal queues its flow like every other argument.
    qRegisterMetaType<MultiSdk::EndpointDevFlow>("MultiSdk::EndpointDevFlow");
    qRegisterMetaType<MultiSdk::EndpointDevFlow>("EndpointDevFlow");
    qRegisterMetaType<KX::AnswerCardSyncCmd>("KX::AnswerCardSyncCmd");
    qRegisterMetaType<KX::ScoreSyncCmd>("KX::ScoreSyncCmd");
}

// Returns true only when this call started the room. A second call on a running wrapper returns
// false and leaves the running room as it is, so false alone does not mean that there is no room.
bool ZoneFrameWrapper::Init(const QString &folder)
{
    if (m_inited)
        return false;
    m_folder = folder;
    m_zoneFrame = MultiSdk::create_zone_frame();
    if (m_zoneFrame) {
        // The data path is set before init, in the local 8-bit encoding rather than UTF-8.
        m_zoneFrame->set_data_path(std::string(folder.toLocal8Bit().constData()));
        const ServerConfig &config = ServerConfig::GetInstance();
        const std::string url = config.GetUrl(kServiceUrlEndpoint).toStdString();
        // The room receives this wrapper as its callback target, so the wrapper has to outlive the
        // room object. The log callback is a static method, as it is handed over as a plain
        // function pointer.
        const int result = m_zoneFrame->init(this, &ZoneFrameWrapper::SdkLogCallback, this, config.GetEnv(), this, url);
        if (result == 0) {
            m_inited = true;
        } else {
            LOG_WARNING(joined({QStringLiteral("ret=%1").arg(result), QStringLiteral("folder=%1").arg(folder)}));
            // A room that failed to start is destroyed and the pointer cleared, so the null checks
            // in the other methods hold and Init can be tried again.
            MultiSdk::destroy_zone_frame(m_zoneFrame);
            m_zoneFrame = nullptr;
        }
    }
    registerMetaTypes();
    return m_inited;
}

void ZoneFrameWrapper::Uninit()
{
    if (!m_inited)
        return;
    // The room is shut down before it is destroyed, and the pointer is cleared after that so that
    // later calls see no room. A second call returns at the check above.
    m_zoneFrame->uninit();
    MultiSdk::destroy_zone_frame(m_zoneFrame);
    m_zoneFrame = nullptr;
    m_inited = false;
}

void ZoneFrameWrapper::SdkLogCallback(int level, const char *text)
{
    WYX::PLOG_LEVEL logLevel;
    switch (level) {
    case 1: logLevel = WYX::LOG_LEVEL_INFO; break;
    case 2: logLevel = WYX::LOG_LEVEL_WARNING; break;
    case 3: logLevel = WYX::LOG_LEVEL_CRITICAL; break;
    // Levels other than 1, 2 and 3 are dropped without a log line.
    default: return;
    }
    WYX_LOG(logLevel, QStringLiteral("MULTISDK: ") + QString::fromUtf8(text ? text : ""));
}

// Turns an SDK error code into text in the user's language. Listed codes come from the table; any
// other code, such as 108, which has no entry, gets the same unknown-error text as 1000. Because
// the table is filled on the first call, a string table loaded later changes only the fallback,
// which is looked up each time.
QString ZoneFrameWrapper::GetErrorString(uint code)
{
    static const char unknownId[] = "IDS_UNKOWN_ERROR";
    // Built once, from the string table loaded before the first call.
    static const QHash<uint, QString> texts = [] {
        static const struct
        {
            uint code;
            const char *id;
        } ids[] = {
            {100, "IDS_CONNECT_TIMEOUT"},
            {101, "IDS_CONNECT_INVALID"},
            {102, "IDS_CONNECT_NET_ERROR"},
            {103, "IDS_CONNECT_VERSION_TOO_LOW"},
            {104, "IDS_CONNECT_VERSION_TOO_HIGH"},
            {105, "IDS_USER_INACTIVE"},
            {106, "IDS_WRONG_CONNECT"},
            {107, "IDS_ROOM_NOT_EXIST"},
            {109, "IDS_ROOM_STATE_ERROR"},
            {110, "IDS_REPEAT_CONNECT"},
            {111, "IDS_UP_MIC_LIMITED"},
            {112, "IDS_UP_MIC_LOCKED"},
            {113, "IDS_UP_MIC_FULL"},
            {114, "IDS_REPEAT_UP_MIC"},
            {115, "IDS_OPEN_MIC_LIMITED"},
            {116, "IDS_OPEN_MIC_LOCKED"},
            {117, "IDS_NO_AUTHOR_OPEN_MIC"},
            {118, "IDS_REPEAT_OPEN_MIC"},
            {120, "IDS_OPEN_MIC_STATE_ERROR"},
            {121, "IDS_TEXT_CHAT_LIMITED"},
            {122, "IDS_TEXT_CHAT_LOCKED"},
            {126, "IDS_OPEN_MIC_FULL"},
            {900, "IDS_REQUEST_DENIED"},
            {901, "IDS_INVALID_PARAM"},
            {902, "IDS_FORBIDDEN_REQUEST"},
            {1000, unknownId},
        };
        QHash<uint, QString> table;
        for (const auto &entry : ids)
            table.insert(entry.code, Locale::GetInstance().GetStringFromID(QString::fromLatin1(entry.id)));
        return table;
    }();
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return it.value();
    return Locale::GetInstance().GetStringFromID(QString::fromLatin1(unknownId));
}

void ZoneFrameWrapper::SetFaceBeautyEnabled(bool enabled)
{
    // The choice is stored even when there is no room; the SDK is told only while one exists.
    // SetFaceMirrorEnabled works the same way.
    m_faceBeauty = enabled;
    if (m_zoneFrame)
        m_zoneFrame->enable_beauty(enabled);
}

void ZoneFrameWrapper::SetFaceMirrorEnabled(bool enabled)
{
    m_faceMirror = enabled;
    if (m_zoneFrame)
        m_zoneFrame->enable_mirror(enabled);
}

// The role and permission checks below all build on this. It fails when there is no room or the
// SDK has no local user, and those checks then return false, so a false IsLocalTeacher does not
// prove that the user has some other role.
bool ZoneFrameWrapper::localUser(MultiSdk::UserInfo *out)
{
    return m_zoneFrame && m_zoneFrame->get_local_user(out) == 0;
}

bool ZoneFrameWrapper::GetUserInfo(uint uid, MultiSdk::UserInfo *out)
{
    if (!out || !m_zoneFrame)
        return false;
    // The local user is tried first, through a separate record, so out is written from it only
    // when the uid matches. Other uids go to the room's lookup, whose result decides the return
    // value.
    MultiSdk::UserInfo local;
    if (localUser(&local) && local.uid == uid) {
        *out = local;
        return true;
    }
    return m_zoneFrame->get_user(uid, out) == 0;
}

bool ZoneFrameWrapper::IsLocalTeacher()
{
    MultiSdk::UserInfo local;
    return localUser(&local) && local.identity == MultiSdk::identity_teacher;
}

bool ZoneFrameWrapper::IsLocalStudent()
{
    MultiSdk::UserInfo local;
    return localUser(&local) && local.identity == MultiSdk::identity_student;
}

bool ZoneFrameWrapper::IsLocalAssistant()
{
    MultiSdk::UserInfo local;
    return localUser(&local) && local.identity == MultiSdk::identity_assistant;
}

bool ZoneFrameWrapper::IsLocalAuthorized()
{
    MultiSdk::UserInfo local;
    return localUser(&local) && (local.state_bits & MultiSdk::auth);
}

bool ZoneFrameWrapper::IsLocalPenEnabled()
{
    MultiSdk::UserInfo local;
    return localUser(&local) && (local.state_bits & MultiSdk::pen);
}

// Collects group names from the local user and then from the remote ones. If members of one group
// carry different names, the last one read wins. Without a room the result is an empty map and
// still true; only a null out gives false.
bool ZoneFrameWrapper::GetAllGroups(std::map<unsigned, std::string> *out)
{
    if (!out)
        return false;
    out->clear();
    // The room knows groups only through its participants; group 0 is no group.
    auto add = [out](const MultiSdk::UserInfo &u) {
        if (u.group_id != 0)
            (*out)[u.group_id] = u.group_name;
    };
    MultiSdk::UserInfo local;
    if (localUser(&local))
        add(local);
    std::map<unsigned, MultiSdk::UserInfo> others;
    if (m_zoneFrame && m_zoneFrame->get_remote_users(&others) == 0) {
        for (const auto &entry : others)
            add(entry.second);
    }
    return true;
}

// Counts the local user as well when that user is a student. Example: the local student is in
// group 3, and the remote users are students in groups 3, 3 and 5 and a teacher in group 3. The
// result is 4 for the whole room, and 3 with onlyMyGroup, since the student in group 5 is skipped.
int ZoneFrameWrapper::GetStudentCount(bool onlyMyGroup)
{
    MultiSdk::UserInfo local;
    const bool haveLocal = localUser(&local);
    int count = haveLocal && local.identity == MultiSdk::identity_student ? 1 : 0;
    std::map<unsigned, MultiSdk::UserInfo> others;
    if (m_zoneFrame && m_zoneFrame->get_remote_users(&others) == 0) {
        for (const auto &entry : others) {
            const MultiSdk::UserInfo &u = entry.second;
            if (u.identity != MultiSdk::identity_student)
                continue;
            if (onlyMyGroup && u.group_id != local.group_id)
                continue;
            ++count;
        }
    }
    return count;
}

namespace {
// The function and the reporter below live in function-local statics, outside the wrapper object,
// so they are built on first use and survive deleteInstance.
std::function<RoomCourseFacts()> &courseFactsSource()
{
    static std::function<RoomCourseFacts()> source;
    return source;
}
std::function<void(const WYXHttp::EventData &)> &eventReporter()
{
    static std::function<void(const WYXHttp::EventData &)> reporter;
    return reporter;
}
// Until a source is set, the facts are those of a default RoomCourseFacts.
RoomCourseFacts courseFacts() { return courseFactsSource() ? courseFactsSource()() : RoomCourseFacts(); }
} // namespace

void ZoneFrameWrapper::SetCourseFactsSource(std::function<RoomCourseFacts()> source)
{
    courseFactsSource() = std::move(source);
}

void ZoneFrameWrapper::SetEventReporter(std::function<void(const WYXHttp::EventData &)> reporter)
{
    eventReporter() = std::move(reporter);
}

// Applies the rules in order, and the first match decides. Uid 0 is hidden, and outside a group
// course everyone else is visible. In a group course teachers and assistants are seen by all and
// see all, and big_head lifts a student out of the group limit. Example with facts.groupId 4 and a
// local student: a student of group 7 is hidden, but becomes visible once big_head is set.
bool ZoneFrameWrapper::IsUserVisible(const MultiSdk::UserInfo &info)
{
    if (info.uid == 0)
        return false;
    const RoomCourseFacts facts = courseFacts();
    if (!facts.groupCourse)
        return true;
    if (info.identity == MultiSdk::identity_teacher || info.identity == MultiSdk::identity_assistant)
        return true;
    MultiSdk::UserInfo local;
    const bool haveLocal = localUser(&local);
    if (haveLocal
        && (local.identity == MultiSdk::identity_teacher || local.identity == MultiSdk::identity_assistant))
        return true;
    if (info.state_bits & MultiSdk::big_head)
        return true;
    // The group compared here comes from the course facts, not from the local user's record, so it
    // works even when the SDK has no local user yet.
    return info.group_id == uint(facts.groupId);
}

// Finds the record for the uid, the local user first, and leaves the decision to the overload
// above. When the lookup fails, the record is reset to a default one, so nothing a failed call may
// have written can affect the result.
bool ZoneFrameWrapper::IsUserVisible(uint uid)
{
    MultiSdk::UserInfo info;
    MultiSdk::UserInfo local;
    if (localUser(&local) && local.uid == uid)
        info = local;
    else if (!m_zoneFrame || m_zoneFrame->get_user(uid, &info) != 0)
        info = MultiSdk::UserInfo();
    return IsUserVisible(info);
}

// The result is true in every case. Without a room the map stays as the caller passed it, so clear
// it beforehand if old names must not remain.
bool ZoneFrameWrapper::GetAllUsers(std::map<unsigned, std::string> *out)
{
    if (m_zoneFrame && out)
        m_zoneFrame->get_user_names(out);
    return true;
}

// Events go to the reporter given to SetEventReporter and are dropped while none is set. Callers
// pass uid 0 when the event has no single user as its target.
void ZoneFrameWrapper::fileEvent(int eventId, uint uid, const QString &param1)
{
    WYXHttp::EventData event;
    event.event_id = eventId;
    event.uid = int(uid);
    event.room_id = 0;
    event.param1 = param1;
    if (eventReporter())
        eventReporter()(event);
}

// Writes a command under a key in the room's shared store. It returns the SDK's result, where 0 is
// success, or -1 when there is no command or no room. The JSON is built and logged before the room
// check, so the log shows the attempt either way.
int ZoneFrameWrapper::KVSet(uint key, const BaseCmd *cmd)
{
    // Callers may pass what a failed read gave them; writing it would dereference null.
    if (!cmd) {
        LOG_ERROR(joined({QStringLiteral("key=%1").arg(key), QStringLiteral("cmd=null")}));
        return -1;
    }
    const QByteArray json = ConvertSyncCmdToJson(cmd);
    LOG_DEBUG(joined({QStringLiteral("key=%1").arg(key), QStringLiteral("json_data=%1").arg(WYX::payloadText(json))}));
    if (!m_zoneFrame)
        return -1;
    const int result =
        m_zoneFrame->kv_set(key, reinterpret_cast<const unsigned char *>(json.constData()), json.size());
    if (result != 0)
        LOG_ERROR(QStringLiteral("ZoneFrameWrapper::KVSet failed"));
    return result;
}

int ZoneFrameWrapper::KVDelete(uint key)
{
    LOG_DEBUG(QStringLiteral("key=%1").arg(key));
    if (!m_zoneFrame)
        return -1;
    return m_zoneFrame->kv_delete(key);
}

// Sends a command once as a control message, unlike KVSet, which stores it under a key. A null
// command or a missing room gives -1; otherwise the SDK's result is passed on.
int ZoneFrameWrapper::SendCtrlMsg(uint dst_uid, ushort priv, const BaseCmd *cmd)
{
    if (!cmd)
        return -1;
    const QByteArray json = ConvertSyncCmdToJson(cmd);
    LOG_DEBUG(joined({QStringLiteral("dst_uid=%1").arg(dst_uid), QStringLiteral("priv=%1").arg(priv),
                      QStringLiteral("json_data=%1").arg(WYX::payloadText(json))}));
    if (!m_zoneFrame)
        return -1;
    return m_zoneFrame->send_ctrl_msg(dst_uid, priv, reinterpret_cast<const unsigned char *>(json.constData()),
                                      json.size());
}

int ZoneFrameWrapper::SendChatMsg(uint dst_uid, ushort priv, const ChatEvent *event, uint sender_gid)
{
    if (!event)
        return -1;
    const QByteArray json = ConvertSyncCmdToJson(event);
    LOG_DEBUG(joined({QStringLiteral("dst_uid=%1").arg(dst_uid), QStringLiteral("priv=%1").arg(priv),
                      QStringLiteral("json_data=%1").arg(WYX::payloadText(json)),
                      QStringLiteral("sender_gid=%1").arg(sender_gid)}));
    int result = -1;
    if (m_zoneFrame)
        result = m_zoneFrame->send_chat_msg(dst_uid, priv, reinterpret_cast<const unsigned char *>(json.constData()),
                                            json.size(), sender_gid);
    // qstrnlen stops at the end of the 256-byte buffer, so a message without a terminating NUL
    // cannot make this read past it.
    const QString message = QString::fromUtf8(event->msg, int(qstrnlen(event->msg, sizeof(event->msg))));
    fileEvent(WYXHttp::EVENT_CHAT_MESSAGE_SENT, 0, message);
    return result;
}

// The command goes to destination 0 and names the praised user in its own uid field. The signal is
// emitted here directly, so the local side reacts without depending on the message coming back.
void ZoneFrameWrapper::GivePraise(uint uid)
{
    LOG_DEBUG(QStringLiteral("uid=%1").arg(uid));
    PraiseCmd cmd;
    cmd.ver = 1;
    cmd.to_uid = 0;
    cmd.uid = qint32(uid);
    SendCtrlMsg(0, 0, &cmd);
    emit signal_on_user_praised(uid);
}

bool ZoneFrameWrapper::SendHandup()
{
    MultiSdk::UserInfo local;
    // Without a local user there is no uid to put in the command, so nothing is sent, signalled or
    // filed. This is the only case that returns false; the result of the send itself is not passed
    // on.
    if (!localUser(&local))
        return false;
    HandupCmd cmd;
    cmd.uid = qint32(local.uid);
    SendCtrlMsg(0, 0, &cmd);
    emit signal_on_user_handup(local.uid);
    fileEvent(WYXHttp::EVENT_HAND_UP, 0);
    return true;
}

// Emits the same signal as SendHandup, so listeners handle a remote and a local raised hand alike.
void ZoneFrameWrapper::OnUserHandup(uint uid) { emit signal_on_user_handup(uid); }

void ZoneFrameWrapper::OnUserPraised(uint uid)
{
    LOG_DEBUG(QStringLiteral("uid=%1").arg(uid));
    emit signal_on_user_praised(uid);
}

int ZoneFrameWrapper::SendReportEcho(uint uid)
{
    ReportEchoCmd cmd;
    cmd.uid = qint32(uid);
    // Here the uid is both the destination and the content, and priv is 1, whereas praise and
    // raised hands go out with 0 for both destination and priv.
    return SendCtrlMsg(uid, 1, &cmd);
}

int ZoneFrameWrapper::sendPreOpenCameraMsg(uint uid)
{
    LOG_DEBUG(QStringLiteral("uid=%1").arg(uid));
    // The command has no fields of its own; its type number is the whole message.
    PreOpenCameraCmd cmd;
    return SendCtrlMsg(uid, 1, &cmd);
}

void ZoneFrameWrapper::PreOpenCamera()
{
    if (m_zoneFrame)
        m_zoneFrame->pre_open_camera();
}

// Turning rotation on stores a record with a period of 12 seconds. Turning it off deletes the key
// instead of storing is_on = false, so the record's absence also means off.
void ZoneFrameWrapper::setRotatingStage(bool on)
{
    LOG_DEBUG(QStringLiteral("on=%1").arg(boolText(on)));
    if (on) {
        RotateStageData data;
        data.ver = 1;
        data.to_uid = 0;
        data.is_on = true;
        data.time = 12;
        KVSet(kRotateStageKey, &data);
    } else {
        KVDelete(kRotateStageKey);
    }
    fileEvent(on ? WYXHttp::EVENT_STAGE_ROTATION_ON : WYXHttp::EVENT_STAGE_ROTATION_OFF, 0);
}

// Asks for 10000 ids for a teacher and 200 for anyone else. The call only makes the request; the
// granted range arrives later through on_atomic_id_notify.
void ZoneFrameWrapper::RequestBoardObjectIdBlock()
{
    const uint amount = IsLocalTeacher() ? 10000 : 200;
    if (!m_zoneFrame)
        return;
    LOG_INFO(QStringLiteral("TEST_WB") + QLatin1Char(':') + QStringLiteral("amount=%1").arg(amount));
    m_zoneFrame->request_atomic_ids(MultiSdk::atomic_board_object_ids, amount);
}

void ZoneFrameWrapper::RequestZOrderId()
{
    if (m_zoneFrame)
        m_zoneFrame->request_atomic_ids(MultiSdk::atomic_zorder, 1);
}

// The user and room state setters all go through here, so a missing room is handled in one place,
// with -1 as the result.
int ZoneFrameWrapper::setStateValue(int op, uint uid, uint value)
{
    return m_zoneFrame ? m_zoneFrame->set_state_value(op, uid, value) : -1;
}

// Sends several flags for one user. Kick and pen are taken out and sent on their own because they
// follow special rules, and the rest go out as one combined value. Example: mic, pen and chat
// switched on give one call for pen and one for mic | chat. The result covers only the combined
// call, so a list with nothing but kick or pen returns 0.
int ZoneFrameWrapper::SetUserCtlValue(uint uid, const QList<MultiSdk::UserStateFlag> &flags, bool on)
{
    LOG_DEBUG(joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("flags=%1").arg(toLogString(flags)),
                      QStringLiteral("on=%1").arg(boolText(on))}));
    QList<MultiSdk::UserStateFlag> rest = flags;
    if (rest.contains(MultiSdk::kick)) {
        rest.removeAll(MultiSdk::kick);
        // A kick cannot be taken back: clearing it sends nothing.
        if (on) {
            setStateValue(MultiSdk::op_set_user_bits, uid, MultiSdk::kick);
            fileEvent(WYXHttp::EVENT_KICK_OUT, uid);
        }
    }
    if (rest.contains(MultiSdk::pen)) {
        rest.removeAll(MultiSdk::pen);
        // With the answer sheet on, only the pen part is refused; the remaining flags are still
        // sent below.
        if (m_answerSheetOn) {
            emit signal_answer_sheet_authorization_error();
        } else {
            setStateValue(on ? MultiSdk::op_set_user_bits : MultiSdk::op_clear_user_bits, uid, MultiSdk::pen);
            fileEvent(on ? WYXHttp::EVENT_PEN_ON : WYXHttp::EVENT_PEN_OFF, uid);
        }
    }
    if (rest.isEmpty())
        return 0;

    // The flags are merged into one value while their event ids are collected, so one request can
    // file several events. A flag without a case here is still sent but files no event.
    uint value = 0;
    QList<int> events;
    for (MultiSdk::UserStateFlag flag : rest) {
        value |= uint(flag);
        switch (flag) {
        case MultiSdk::mic: events << (on ? WYXHttp::EVENT_MIC_ON : WYXHttp::EVENT_MIC_OFF); break;
        case MultiSdk::stage: events << (on ? WYXHttp::EVENT_STAGE_ON : WYXHttp::EVENT_STAGE_OFF); break;
        case MultiSdk::chat: events << (on ? WYXHttp::EVENT_CHAT_ON : WYXHttp::EVENT_CHAT_OFF); break;
        case MultiSdk::auth: events << (on ? WYXHttp::EVENT_AUTH_ON : WYXHttp::EVENT_AUTH_OFF); break;
        case MultiSdk::big_head:
            events << (on ? WYXHttp::EVENT_GROUP_STAGE_ON : WYXHttp::EVENT_GROUP_STAGE_OFF);
            break;
        default: break;
        }
    }
    const int result = setStateValue(on ? MultiSdk::op_set_user_bits : MultiSdk::op_clear_user_bits, uid, value);
    // For uid 0 the events per flag are left out; SetUserMicState files its own event for the
    // whole room in that case.
    if (uid != 0) {
        for (int id : events)
            fileEvent(id, uid);
    }
    return result;
}

int ZoneFrameWrapper::SetUserCtlValue(uint uid, MultiSdk::UserStateFlag flag, bool on)
{
    return SetUserCtlValue(uid, QList<MultiSdk::UserStateFlag>{flag}, on);
}

int ZoneFrameWrapper::SetUserMicState(uint uid, bool on)
{
    const int result = SetUserCtlValue(uid, MultiSdk::mic, on);
    if (uid == 0)
        fileEvent(on ? WYXHttp::EVENT_ALL_MIC_ON : WYXHttp::EVENT_ALL_MIC_OFF, 0);
    return result;
}

// The check for auth sits here, since SetUserCtlValue itself holds back only the pen. Under the
// answer sheet nothing is sent or filed, and the caller learns of it through the signal alone.
void ZoneFrameWrapper::SetUserAuthState(uint uid, bool on)
{
    if (m_answerSheetOn) {
        emit signal_answer_sheet_authorization_error();
        return;
    }
    SetUserCtlValue(uid, MultiSdk::auth, on);
}

// Follows the same rule as the pen branch of SetUserCtlValue, so a change to one belongs in the
// other too.
void ZoneFrameWrapper::SetUserPenState(uint uid, bool on)
{
    if (m_answerSheetOn) {
        emit signal_answer_sheet_authorization_error();
        return;
    }
    setStateValue(on ? MultiSdk::op_set_user_bits : MultiSdk::op_clear_user_bits, uid, MultiSdk::pen);
    fileEvent(on ? WYXHttp::EVENT_PEN_ON : WYXHttp::EVENT_PEN_OFF, uid);
}

int ZoneFrameWrapper::SetUserHeadState(uint uid, bool on) { return SetUserCtlValue(uid, MultiSdk::big_head, on); }

int ZoneFrameWrapper::SetUserChatState(uint uid, bool on) { return SetUserCtlValue(uid, MultiSdk::chat, on); }

void ZoneFrameWrapper::KickUser(uint uid)
{
    setStateValue(MultiSdk::op_set_user_bits, uid, MultiSdk::kick);
    fileEvent(WYXHttp::EVENT_KICK_OUT, uid);
}

// This changes a flag of the room rather than bits of a user, hence the uid 0. SetUserChatState is
// the counterpart for one user.
void ZoneFrameWrapper::SetChatProhibited(bool on)
{
    setStateValue(on ? MultiSdk::op_set_room_flags : MultiSdk::op_clear_room_flags, 0, MultiSdk::room_chat_ban);
    fileEvent(on ? WYXHttp::EVENT_ROOM_CHAT_FORBIDDEN : WYXHttp::EVENT_ROOM_CHAT_ALLOWED, 0);
}

int ZoneFrameWrapper::SetRoomMicOpenState(bool on)
{
    return setStateValue(on ? MultiSdk::op_set_room_flags : MultiSdk::op_clear_room_flags, 0,
                         MultiSdk::room_mic_open);
}

// While the flag is on, changes through SetUserPenState and SetUserAuthState are refused, so
// permissions needed during the answer sheet must be granted before this call.
int ZoneFrameWrapper::SetAnswerSheetState(bool on)
{
    const int result =
        setStateValue(on ? MultiSdk::op_set_room_flags : MultiSdk::op_clear_room_flags, 0, MultiSdk::room_answer_sheet);
    // The local switch holds until the room's next state says otherwise.
    m_answerSheetOn = on;
    return result;
}

// ---- room callbacks, on SDK threads ----

void ZoneFrameWrapper::on_connect_notify(unsigned int result, unsigned char identity, unsigned int state_bits,
                                         unsigned int room_mode, unsigned char room_state)
{
    LOG_DEBUG(joined({QStringLiteral("result=%1").arg(result), QStringLiteral("identity=%1").arg(int(identity)),
                      QStringLiteral("state_bits=%1").arg(state_bits),
                      QStringLiteral("state_bits_2=%1b").arg(state_bits, 8, 2, QLatin1Char('0')),
                      QStringLiteral("room_mode=%1").arg(room_mode),
                      QStringLiteral("room_state=%1").arg(int(room_state))}));
    emit signal_on_connect_notify(result);
    // After a failed connection listeners get only the result code. After a successful one the
    // order is fixed: connection result, local user, then room state.
    if (result != 0 || !m_zoneFrame)
        return;
    MultiSdk::UserInfo local;
    if (m_zoneFrame->get_local_user(&local) == 0)
        emit signal_on_local_user_add(local);
    emit signal_on_room_state_init_notify(m_zoneFrame->get_room_id(), ushort(room_mode), ushort(room_state));
    m_answerSheetOn = (room_mode & kAnswerSheetModeBit) != 0;
}

void ZoneFrameWrapper::on_disconnect_notify() { emit signal_on_disconnect_notify(); }

void ZoneFrameWrapper::on_reconnect_notify(unsigned long long code)
{
    // A full state cut short by the lost connection is sent again whole.
    if (code != 0) {
        // Without this, entries from before the break would mix with the repeated state, and the
        // multimap would hold them twice. Code 0 keeps what has been collected so far.
        m_graphSyncBuffer.clear();
        m_kvSyncBuffer.clear();
    }
    emit signal_on_reconnect_notify(code);
}

void ZoneFrameWrapper::on_add_user(const MultiSdk::UserInfo &info)
{
    LOG_DEBUG(QStringLiteral("user_info=%1").arg(userLogString(info)));
    emit signal_on_remote_user_add(info);
}

void ZoneFrameWrapper::on_del_user(const MultiSdk::UserInfo &info) { emit signal_on_del_user(info); }

void ZoneFrameWrapper::on_open_local_mic_notify() { emit signal_on_open_local_mic_notify(); }

void ZoneFrameWrapper::on_close_local_mic_notify() { emit signal_on_close_local_mic_notify(); }

void ZoneFrameWrapper::on_open_remote_mic_notify(unsigned int uid) { emit signal_on_open_remote_mic_notify(uid); }

void ZoneFrameWrapper::on_close_remote_mic_notify(unsigned int uid) { emit signal_on_close_remote_mic_notify(uid); }

void ZoneFrameWrapper::on_mic_queue_notify(const unsigned int *ids, int count)
{
    QVector<uint> list;
    // A null pointer or a count of 0 or less gives an empty list, which is still emitted so that
    // listeners can clear their queue.
    for (int i = 0; ids && i < count; ++i)
        list << ids[i];
    emit signal_on_mic_queue_notify(list);
}

void ZoneFrameWrapper::on_ctrl_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                       const unsigned char *data, unsigned short len)
{
    emit signal_on_ctrl_message(sender, receiver, pri, copyOf(data, len));
}

void ZoneFrameWrapper::on_chat_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                       const unsigned char *data, unsigned short len, unsigned int sender_gid)
{
    emit signal_on_chat_message(sender, receiver, pri, copyOf(data, len), sender_gid);
}

void ZoneFrameWrapper::on_blob_data(unsigned int sender, unsigned int receiver, unsigned short token,
                                    unsigned char *data, int len)
{
    const QByteArray bytes = copyOf(data, len);
    LOG_DEBUG(joined({QStringLiteral("sender_id=%1").arg(sender), QStringLiteral("receiver_id=%1").arg(receiver),
                      QStringLiteral("token=%1").arg(token),
                      QStringLiteral("data_byte_array=%1").arg(WYX::payloadText(bytes))}));
    emit signal_on_blob_data(sender, receiver, token, bytes);
}

void ZoneFrameWrapper::on_blob_data_progress(int type, unsigned int id, unsigned short token, int progress,
                                             int estimate_len)
{
    emit signal_on_blob_data_progress(type, id, token, progress, estimate_len);
}

void ZoneFrameWrapper::on_room_state_notify(unsigned int room_id, unsigned short room_mode, unsigned short room_state)
{
    // The flag is updated before the signal, so a slot that runs directly and calls a pen or auth
    // setter already meets the new state.
    m_answerSheetOn = (room_mode & kAnswerSheetModeBit) != 0;
    LOG_DEBUG(joined({QStringLiteral("room_id=%1").arg(room_id), QStringLiteral("room_mode=%1").arg(room_mode),
                      QStringLiteral("room_state=%1").arg(room_state)}));
    emit signal_on_room_state_change_notify(room_id, room_mode, room_state);
}

// The counters are not passed on; no signal is emitted for them.
void ZoneFrameWrapper::on_room_counter_notify(unsigned int, unsigned int) {}

void ZoneFrameWrapper::on_user_mic_state_change(unsigned int uid, bool set) { emit signal_on_user_mic_state_change(uid, set); }

void ZoneFrameWrapper::on_user_stage_state_change(unsigned int uid, bool set)
{
    emit signal_on_user_stage_state_change(uid, set);
}

void ZoneFrameWrapper::on_user_chat_state_change(unsigned int uid, bool set)
{
    emit signal_on_user_chat_state_change(uid, set);
}

void ZoneFrameWrapper::on_user_kick_state_change(unsigned int uid, bool set)
{
    emit signal_on_user_kick_state_change(uid, set);
}

void ZoneFrameWrapper::on_user_auth_state_change(unsigned int uid, bool set)
{
    emit signal_on_user_auth_state_change(uid, set);
}

void ZoneFrameWrapper::on_user_head_state_change(unsigned int uid, bool set)
{
    emit signal_on_user_head_state_change(uid, set);
}

void ZoneFrameWrapper::on_user_pen_state_change(unsigned int uid, bool set) { emit signal_on_user_pen_state_change(uid, set); }

void ZoneFrameWrapper::on_user_group_state_changed(unsigned int uid, bool set)
{
    emit signal_on_user_group_state_changed(uid, set);
}

void ZoneFrameWrapper::on_kickout_notify(unsigned int uid) { emit signal_on_kickout_notify(uid); }

void ZoneFrameWrapper::on_error(unsigned int code)
{
    LOG_INFO(QStringLiteral("code=%1").arg(code));
    emit signal_on_error(code);
}

void ZoneFrameWrapper::on_lock_notify() { emit signal_on_lock_notify(); }

void ZoneFrameWrapper::on_graph_data(unsigned int uid, const unsigned char *data, int len)
{
    emit signal_on_graph_data(uid, copyOf(data, len));
}

void ZoneFrameWrapper::on_graph_sync_data(MultiSdk::SyncStatus status, int32_t key, const unsigned char *data, int len)
{
    // Entries are collected until sync_end, so listeners receive the whole state in one signal
    // rather than piece by piece. An end without entries emits an empty map, which tells them that
    // there is nothing. Clearing afterwards does not affect queued copies, as Qt containers detach
    // when they are changed.
    if (status == MultiSdk::sync_entry) {
        // QMultiMap::insert puts a new value before the others of its key: the latest record first.
        m_graphSyncBuffer.insert(key, copyOf(data, len));
    } else if (status == MultiSdk::sync_end) {
        emit signal_on_graph_sync_data(m_graphSyncBuffer);
        m_graphSyncBuffer.clear();
    }
}

void ZoneFrameWrapper::on_publish_notify(unsigned char key, const unsigned char *data, int len)
{
    const QByteArray bytes = copyOf(data, len);
    LOG_DEBUG(joined({QStringLiteral("key=%1").arg(key), QStringLiteral("data_byte_array=%1").arg(WYX::payloadText(bytes)),
                      QStringLiteral("size=%1").arg(len)}));
    emit signal_on_publish_notify(key, bytes);
}

void ZoneFrameWrapper::on_state_info(const char *info)
{
    const QString value = text(info);
    LOG_DEBUG(joined({QStringLiteral("state_info_str=%1").arg(WYX::payloadText(value)),
                      QStringLiteral("info=%1").arg(WYX::payloadText(value))}));
    emit signal_on_state_info(value);
}

void ZoneFrameWrapper::on_vch_connect_notify(int res) { emit signal_on_vch_connect_notify(res); }

void ZoneFrameWrapper::on_vch_error_notify(int res) { emit signal_on_vch_error_notify(res); }

void ZoneFrameWrapper::on_vch_disconnect_notify() { emit signal_on_vch_disconnect_notify(); }

void ZoneFrameWrapper::on_vch_start_record(unsigned char pic_id, int res) { emit signal_on_vch_start_record(pic_id, res); }

void ZoneFrameWrapper::on_vch_stop_record(unsigned char pic_id) { emit signal_on_vch_stop_record(pic_id); }

// The signal takes the uid first and the pic_id second, the reverse of the callback. Both are
// integers, so mixing them up would compile without an error. The stop callback below does the
// same.
void ZoneFrameWrapper::on_vch_start_play(unsigned char pic_id, unsigned int uid) { emit signal_on_vch_start_play(uid, pic_id); }

void ZoneFrameWrapper::on_vch_stop_play(unsigned char pic_id, unsigned int uid) { emit signal_on_vch_stop_play(uid, pic_id); }

void ZoneFrameWrapper::on_vch_state(unsigned int recv_bandwidth, unsigned int send_bandwidth)
{
    emit signal_on_vch_state(recv_bandwidth, send_bandwidth);
}

void ZoneFrameWrapper::on_vch_adjust(unsigned char pic_id, unsigned int rate, int flag)
{
    emit signal_on_vch_adjust(pic_id, rate, flag);
}

void ZoneFrameWrapper::on_kv_op_notify(MultiSdk::KVOperation operation, unsigned int key, unsigned char *data, int len)
{
    const QByteArray bytes = copyOf(data, len);
    LOG_DEBUG(joined({QStringLiteral("operation=%1").arg(int(operation)), QStringLiteral("key=%1").arg(key),
                      QStringLiteral("data_byte_array=%1").arg(WYX::payloadText(bytes))}));
    // The operation travels as a plain uint, a type Qt can queue without a registration of its
    // own.
    emit signal_on_kv_op_notify(uint(operation), key, bytes);
}

void ZoneFrameWrapper::on_kv_sync_notify(MultiSdk::SyncStatus status, unsigned int key, unsigned char *data, int len)
{
    // Works like on_graph_sync_data: entries gather in the buffer, sync_end delivers them all and
    // empties it for the next round, and any other status is ignored.
    if (status == MultiSdk::sync_entry) {
        const QByteArray bytes = copyOf(data, len);
        m_kvSyncBuffer.insert(key, bytes);
        LOG_DEBUG(joined({QStringLiteral("key=%1").arg(key),
                          QStringLiteral("data_byte_array=%1").arg(WYX::payloadText(bytes))}));
    } else if (status == MultiSdk::sync_end) {
        emit signal_on_kv_sync_notify(m_kvSyncBuffer);
        m_kvSyncBuffer.clear();
    }
}

void ZoneFrameWrapper::on_rep_read_notify(int replay_times, long long replay_start_ts)
{
    emit signal_on_rep_read_notify(replay_times, replay_start_ts);
}

void ZoneFrameWrapper::on_rep_reading(unsigned int process) { emit signal_on_rep_reading(process); }

void ZoneFrameWrapper::on_rep_playing(unsigned int curr_time) { emit signal_on_rep_playing(curr_time); }

void ZoneFrameWrapper::on_rep_seeking(unsigned int process) { emit signal_on_rep_seeking(process); }

void ZoneFrameWrapper::on_rep_seek_notify(unsigned int result) { emit signal_on_rep_seek_notify(result); }

void ZoneFrameWrapper::on_rep_finished_notify() { emit signal_on_rep_finished_notify(); }

// Delivers the answer to RequestBoardObjectIdBlock and RequestZOrderId; listeners must check type
// to tell the two apart.
void ZoneFrameWrapper::on_atomic_id_notify(unsigned char type, unsigned int intbase, unsigned int limit)
{
    emit signal_on_atomic_id_notify(type, intbase, limit);
}

void ZoneFrameWrapper::on_class_over() { emit signal_on_class_over(); }

void ZoneFrameWrapper::on_dev_state_changed(const char *name, unsigned int new_state)
{
    // The name is copied into a QString before the signal, as in the other device callbacks,
    // because the SDK's pointer may not last until a queued slot runs.
    emit signal_on_dev_state_changed(text(name), new_state);
}

void ZoneFrameWrapper::on_dev_added(const char *name) { emit signal_on_dev_added(text(name)); }

void ZoneFrameWrapper::on_dev_removed(const char *name) { emit signal_on_dev_removed(text(name)); }

void ZoneFrameWrapper::on_default_device_changed(const char *name, unsigned int flow, unsigned int role)
{
    emit signal_on_default_device_changed(text(name), flow, role);
}

void ZoneFrameWrapper::on_open_mic_failed() { emit signal_on_open_mic_failed(); }

void ZoneFrameWrapper::on_open_speaker_failed() { emit signal_on_open_speaker_failed(); }

void ZoneFrameWrapper::on_recording_error() { emit signal_on_recording_error(); }

void ZoneFrameWrapper::on_playing_error() { emit signal_on_playing_error(); }

void ZoneFrameWrapper::on_current_audio_device_changed(const char *name, MultiSdk::EndpointDevFlow flow, int index)
{
    const QString dev = text(name);
    LOG_DEBUG(joined({QStringLiteral("dev_name=%1").arg(dev), QStringLiteral("flow=%1").arg(int(flow)),
                      QStringLiteral("index=%1").arg(index)}));
    // The flow is an SDK enum, so a queued connection to this signal works only after
    // registerMetaTypes has registered it.
    emit sig_current_audio_device_changed(dev, flow, index);
}

} // namespace KX
