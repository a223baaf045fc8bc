// The bare receiver of the class benchmark: one participant that only reads what the room sends
// (the pictures through a remote filter that looks at each one, the messages through a recording
// sink), so that its CPU shows what the same traffic costs without a program around it. It tells
// its parent on stdout when each chat message arrived (CLOCK_MONOTONIC, as the parent's clock)
// and the teacher's first writing records, and when each participant joined.
//   bench_class_receiver ROOM UID SECONDS   (TAVRIN_ROOM_SERVER and TAVRIN_ROOM_TICKET_KEY set)

#include "roompuppet.h"
#include "zoneframefeed.h"

#include <QByteArray>
#include <QCoreApplication>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr unsigned kTeacher = 10001;

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::mutex g_out;

class Pictures : public MultiSdk::IRemoteVideoFilter
{
public:
    void on_remote_video(uint32_t, uint8_t, const MultiSdk::VideoFrame &frame) override
    {
        // Read the picture as a viewer would have to, so the bytes are touched.
        unsigned sum = 0;
        for (int i = 0; frame.y && i < frame.width * frame.height; i += 64)
            sum += frame.y[i];
        checksum += sum;
        ++count;
    }
    std::atomic<qint64> count{0};
    std::atomic<unsigned> checksum{0};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_class_receiver ROOM UID SECONDS\n");
        return 2;
    }
    const quint32 room = quint32(std::strtoul(argv[1], nullptr, 10));
    const quint32 uid = quint32(std::strtoul(argv[2], nullptr, 10));
    const int seconds = std::atoi(argv[3]);
    RoomPuppet puppet(room, uid, 6, QStringLiteral("receiver"));
    int teacherRecords = 0;
    puppet.sink().onRecord = [&](const RoomRecord &r) {
        if (r.name == QLatin1String("on_chat_message")) {
            const qint64 at = monotonicNs();
            std::lock_guard<std::mutex> guard(g_out);
            std::printf("chat %lld %lld %s\n", static_cast<long long>(r.args.value(0)), static_cast<long long>(at),
                        r.data.toBase64().constData());
            std::fflush(stdout);
        } else if (r.name == QLatin1String("on_add_user")) {
            const qint64 at = monotonicNs();
            std::lock_guard<std::mutex> guard(g_out);
            std::printf("user %lld %lld\n", static_cast<long long>(r.args.value(0)), static_cast<long long>(at));
            std::fflush(stdout);
        } else if (r.name == QLatin1String("on_graph_data") && r.args.value(0) == kTeacher && teacherRecords < 2000) {
            ++teacherRecords;
            std::lock_guard<std::mutex> guard(g_out);
            std::printf("graph %s\n", r.data.toHex().constData());
            std::fflush(stdout);
        }
    };
    Pictures pictures;
    puppet.frame()->add_remote_video_filter(&pictures);
    if (!puppet.join()) {
        std::fprintf(stderr, "bench_class_receiver: the join failed\n");
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(g_out);
        std::printf("joined\n");
        std::fflush(stdout);
    }
    // The parent ends it by closing stdin, or the time runs out.
    for (int s = 0; s < seconds * 10; ++s) {
        fd_set in;
        FD_ZERO(&in);
        FD_SET(STDIN_FILENO, &in);
        timeval wait{0, 100000};
        if (select(STDIN_FILENO + 1, &in, nullptr, nullptr, &wait) > 0) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                break;
        }
    }
    puppet.frame()->remove_remote_video_filter(&pictures);
    puppet.leave();
    std::lock_guard<std::mutex> guard(g_out);
    std::printf("frames %lld\n", static_cast<long long>(pictures.count.load()));
    std::fflush(stdout);
    return 0;
}
