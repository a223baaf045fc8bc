// Recording a 1280 x 720 window that animates, for 10 s at 25 and 60 frames/s: our recorder
// against ffmpeg's own X11 grabber with the same H.264 settings, on an Xvfb of its own.
// Each side records twice, in the order ours, theirs, theirs, ours; prints frames written, CPU
// seconds per recorded second and the ratios.
//
// Both files are read back with ffprobe: frames counted, the stream's duration, and both must
// hold the same length of recording.
// Goal: at both rates every asked frame written (at least 0.99 of the asked rate) at no more
// than 1.0 x x11grab's CPU.
//
//   bench_record [seconds]

#include "localrecordcontrol.h"
#include "pmediafilerecord.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Moving bars and a gradient that shifts every frame: nothing stays the same for the encoder.
class Animation : public QWidget
{
public:
    Animation()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor::fromHsv((m_step * 3) % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((m_step * 3 + 180) % 360, 200, 120));
        p.fillRect(rect(), g);
        for (int i = 0; i < 8; ++i)
            p.fillRect((m_step * (4 + i) + i * 150) % width(), i * 90, 120, 60, QColor::fromHsv(i * 45, 255, 255));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 48));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_step));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

int animate(int argc, char **argv)
{
    QApplication app(argc, argv);
    Animation window;
    window.setGeometry(0, 0, kWidth, kHeight);
    window.show();
    QTimer::singleShot(500, [&window] {
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}

int record(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const WId window = std::strtoull(argv[2], nullptr, 10);
    const int fps = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    MediaFileRecorder::RECORD_INFO info;
    if (!KX::LocalRecordControl::FillRecordInfo(&info, QString::fromLocal8Bit(argv[5]), QSize(kWidth, kHeight), 0))
        return 1;
    info.video_frame_rate = fps;
    MediaFileRecorder::PMediaFileRecord recorder;
    recorder.SetRecordInfo(info, window);
    const int ret = recorder.StartRecord();
    if (!recorder.IsRecording()) {
        std::fprintf(stderr, "start failed: %d\n", ret);
        return 1;
    }
    // A coarse timer may fire 5 % late: a longer recording than the anchor's, and more CPU.
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    recorder.StopRecord();
    return 0;
}

struct Cost
{
    bool ok = false;
    double cpu = 0;
};

// Runs a program to its end; the CPU time (user + system) it and its threads used.
Cost runChild(const QStringList &args)
{
    std::vector<std::string> strings;
    for (const QString &a : args)
        strings.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    Cost cost;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return cost;
}

struct Probe
{
    int frames = 0;
    double seconds = 0; // from the first frame's time to the last one's end
};

// The video stream as ffprobe reads it back: frames decoded and the time they span.
Probe probe(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames,duration", "-of", "default=noprint_wrappers=1", path});
    process.waitForFinished(120000);
    Probe p;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("nb_read_frames=")))
            p.frames = line.mid(15).toInt();
        else if (line.startsWith(QLatin1String("duration=")))
            p.seconds = line.mid(9).toDouble();
    }
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--animate") == 0)
        return animate(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--record") == 0)
        return record(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: bench_record [seconds, default 10]\n"
                    "  Records a 1280 x 720 animated window on an Xvfb of its own at 25 and 60 frames/s with\n"
                    "  the program's recorder and with ffmpeg -f x11grab (same window, libx264 veryfast,\n"
                    "  zerolatency, CRF 23), each twice (ours, theirs, theirs, ours), reads every file back\n"
                    "  with ffprobe (frames and duration) and prints the frame rates, the CPU seconds per\n"
                    "  recorded second and the ratios (CPU of both runs of each side).\n"
                    "  Goal: at both rates at least 0.99 of the asked frames written, at no more than\n"
                    "  1.0 x x11grab's CPU.\n");
        return 0;
    }

    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    QTemporaryDir dir;

    // An Xvfb of our own, exactly the window's size, so that x11grab takes the same area.
    QProcess xvfb;
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    xvfb.setProgram(QStringLiteral("Xvfb"));
    xvfb.setArguments({"-displayfd", QString::number(fds[1]), "-screen", "0",
                       QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight), "-nolisten", "tcp"});
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    xvfb.start();
    ::close(fds[1]);
    char number[32] = {0};
    const ssize_t got = ::read(fds[0], number, sizeof number - 1);
    ::close(fds[0]);
    if (got <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(number).trimmed();
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QProcess helper;
    helper.start(QCoreApplication::applicationFilePath(), {"--animate"});
    if (!helper.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the animated window did not come up\n");
        return 1;
    }
    const QString window = QString::fromLatin1(helper.readLine()).trimmed();

    std::printf("recording a %dx%d animated window for %.0f s; libx264 veryfast, zerolatency, CRF 23\n",
                kWidth, kHeight, seconds);
    std::printf("%-8s %-16s %14s %18s\n", "fps", "recorder", "frames/s", "CPU s per s");
    bool met = true;
    for (const int fps : {25, 60}) {
        const auto recordOurs = [&](const QString &file) {
            return runChild({QCoreApplication::applicationFilePath(), "--record", window, QString::number(fps),
                             QString::number(seconds), file});
        };
        const auto recordTheirs = [&](const QString &file) {
            return runChild({"ffmpeg", "-y", "-v", "error", "-f", "x11grab", "-framerate", QString::number(fps),
                             "-video_size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-i",
                             display + QStringLiteral(".0+0,0"), "-t", QString::number(seconds), "-c:v", "libx264",
                             "-preset", "veryfast", "-tune", "zerolatency", "-crf", "23", "-g",
                             QString::number(fps * 2), "-pix_fmt", "yuv420p", file});
        };
        // Ours, theirs, theirs, ours: a machine whose load drifts during the run weighs on both
        // sides alike.
        struct Recording
        {
            bool ours;
            QString file;
            Cost cost;
            Probe probe;
        };
        std::vector<Recording> recordings;
        for (int i = 0; i < 4; ++i) {
            const bool ours = i == 0 || i == 3;
            Recording r{ours, dir.filePath(QStringLiteral("%1%2-%3.mp4").arg(ours ? "ours" : "x11grab").arg(fps).arg(i)),
                        {}, {}};
            r.cost = ours ? recordOurs(r.file) : recordTheirs(r.file);
            if (!r.cost.ok) {
                std::fprintf(stderr, "a recording failed (%s)\n", ours ? "ours" : "x11grab");
                return 1;
            }
            recordings.push_back(r);
        }
        double cpuOurs = 0;
        double cpuTheirs = 0;
        double worstOurs = fps;
        double worstTheirs = fps;
        bool same = true;
        for (Recording &r : recordings) {
            r.probe = probe(r.file);
            const double rate = r.probe.frames / seconds;
            const double cpu = r.cost.cpu / seconds;
            std::printf("%-8d %-16s %14.1f %18.3f   (%d frames over %.2f s)\n", fps,
                        r.ours ? "PMediaFileRecord" : "ffmpeg x11grab", rate, cpu, r.probe.frames, r.probe.seconds);
            (r.ours ? cpuOurs : cpuTheirs) += cpu;
            double &worst = r.ours ? worstOurs : worstTheirs;
            worst = std::min(worst, rate);
            // The same work: every file holds about the asked length of recording.
            same = same && std::abs(r.probe.seconds - seconds) <= 0.5;
        }
        const double cpuRatio = cpuTheirs > 0 ? cpuOurs / cpuTheirs : 0;
        std::printf("%-8d ratio ours/x11grab: frames/s %.2f (the slower runs), CPU %.2f (both runs)\n", fps,
                    worstTheirs > 0 ? worstOurs / worstTheirs : 0, cpuRatio);
        const bool everyFrame = worstOurs >= 0.99 * fps;
        std::printf("%-8d %s; every asked frame: %s; CPU <= 1.0 x: %s\n", fps,
                    same ? "all files hold the asked length" : "a file's length DIFFERS from the asked",
                    everyFrame ? "yes" : "NO", cpuRatio <= 1.0 ? "yes" : "NO");
        met = met && same && everyFrame && cpuRatio <= 1.0;
    }
    std::printf("goal: every asked frame (>= 0.99 of the rate) at 25 and 60 frames/s, <= 1.0 x x11grab's CPU: %s\n",
                met ? "met" : "NOT met");
    std::printf("(ours also encodes the silent AAC track the program always writes; x11grab has no sound)\n");
    helper.kill();
    helper.waitForFinished();
    xvfb.terminate();
    xvfb.waitForFinished();
    return met ? 0 : 3;
}
