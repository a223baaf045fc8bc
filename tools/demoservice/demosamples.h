#pragma once

#include <QObject>
#include <QString>

class DemoScenario;

// Real files for the demo's courses and cloud disk, made at start: the main courseware's PDF,
// a PDF of three pages, a document's converted pages, a converted slide deck's player page and a
// picture at once, an MP3 with a cover and a short MP4 with the ffmpeg command line when it is
// there.
// Until a file is made its address answers 404, as an unknown file does.
class DemoSamples : public QObject
{
    Q_OBJECT
public:
    DemoSamples(DemoScenario &scenario, const QString &folder, QObject *parent = nullptr);

    void install(const QString &filesUrl);

private:
    void serve(const QString &name, const QByteArray &type, const QByteArray &bytes);
    void serveAt(const QString &path, const QByteArray &type, const QByteArray &bytes);
    // Sets a field of the cloud-disk files at that path: their address, or that of their
    // converted form.
    void point(const QString &diskPath, const QString &url, const QString &field = QStringLiteral("file_url"));
    // The recorded class as the replay of the finished courses whose replay is ready.
    void serveReplay(const QString &base);
    void runFfmpeg(const QString &name, const QByteArray &type, const QStringList &arguments);

    DemoScenario &m_scenario;
    QString m_folder;
};
