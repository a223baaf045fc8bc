// Every API record's reader: the first byte picks the record type, the rest is the JSON that the
// service would send for it (an object, or an array for the records that come in lists).
#include "fuzzsupport.h"
#include "http_wyx/wyxhttpdefines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

using namespace WYXHttp;

namespace {

// Hands one JSON document to a reader picked from a table of function pointers. The table's
// entries are instances of one template, which asks each record type at compile time whether it
// has a log string or reads arrays, and is told which types must survive being written and read
// again. Bytes that are no JSON give a null document, neither object nor array, so the chosen
// reader does nothing.
template <class T, class = void>
struct HasLogString : std::false_type {};
template <class T>
struct HasLogString<T, std::void_t<decltype(std::declval<const T &>().toLogString())>> : std::true_type {};

template <class T, class = void>
struct ReadsArray : std::false_type {};
template <class T>
struct ReadsArray<T, std::void_t<decltype(T::fromJson(std::declval<const QJsonArray &>()))>> : std::true_type {};

enum Check { ReadOnly, RoundTrip };

template <class T, Check check = ReadOnly>
void read(const QJsonDocument &doc)
{
    if (doc.isObject()) {
        const T record = T::fromJson(doc.object());
        if constexpr (HasLogString<T>::value)
            record.toLogString();
        // A type without toJson still compiles as ReadOnly, because the branch is discarded for
        // it.
        if constexpr (check == RoundTrip) {
            const QJsonObject written = record.toJson();
            // The second writing is compared with the first, not with the input, so fields that
            // the reader drops or fills in do not count as a change.
            fuzz::check(T::fromJson(written).toJson() == written, "record changes when read back");
        }
    }
    if constexpr (ReadsArray<T>::value) {
        if (doc.isArray())
            T::fromJson(doc.array());
    }
}

using Reader = void (*)(const QJsonDocument &);

// The position is the selector: of 45 entries, byte 47 gives 47 % 45 = 2, CourseInfo. An entry
// added in the middle shifts what stored inputs reach; one added at the end moves only bytes from
// 45 up.
const Reader kReaders[] = {
    read<FileInfo, RoundTrip>, read<ClientInfo, RoundTrip>, read<CourseInfo>, read<CourseBaseInfo>,
    read<CourseConfigInfo>, read<CourseRecordInfo>, read<WatermarkConfig>, read<WatermarkInfo>,
    read<GroupInfo>, read<RoomInfo>, read<MemberInfo>, read<MonitorCourseInfo, RoundTrip>,
    read<RspMonitorList>, read<PushCounterData>, read<RspCourseTool>, read<CounterInfo>,
    read<DiceInfo>, read<BuzzerInfo>, read<RspCardInfo>, read<CardUserAnswer>, read<AnswerInfo>,
    read<RspSheetInfo>, read<SheetUserInfo>, read<RspPraiseInfo>, read<PraiseUserInfo>,
    read<RspReplayReport>, read<RspExternalSource>, read<ExternalSource>, read<RspKeepliveInfo>,
    read<RspOrgConfig>, read<SubjectInfo>, read<GradeInfo>, read<DeptInfo>, read<OrgInfo>,
    read<RspUrlConfigData>, read<UrlConfig>, read<RspUpgradeInfo>, read<DirInfo, RoundTrip>,
    read<RspCDInfo>, read<RspUploadInfo>, read<ReqLoginPwd>, read<ReqLoginMsg>, read<ReqLoginToken>,
    read<ReqResetPwd>, read<ReqMsgCode>,
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data + 1, size - 1));
    kReaders[data[0] % kReaderCount](doc);
    return 0;
}
