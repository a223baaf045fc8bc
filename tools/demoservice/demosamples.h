#pragma once

#include <QObject>
#include <QString>

class DemoScenario;

// Real files for the demo's cloud disk, made at start: a PDF of three pages and a picture at
// once, an MP3 with a cover and a short MP4 with the ffmpeg command line when it is there.
// Until a file is made its address answers 404, as an unknown file does.
class DemoSamples : public QObject
{
    Q_OBJECT
public:
    DemoSamples(DemoScenario &scenario, const QString &folder, QObject *parent = nullptr);

    void install(const QString &filesUrl);

private:
    void serve(const QString &name, const QByteArray &type, const QByteArray &bytes);
    void point(const QString &diskPath, const QString &url);
    void runFfmpeg(const QString &name, const QByteArray &type, const QStringList &arguments);

    DemoScenario &m_scenario;
    QString m_folder;
};
