#pragma once

#include <QSet>
#include <QString>

// The suffix sets by which every component tells a file's kind. Suffixes are lower case and
// without the dot: test with QFileInfo(path).suffix().toLower(). No suffix is in two sets.

inline const QSet<QString> AUDIO_SUFFIXES = {
    QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("wma"), QStringLiteral("aac"),
    QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("oga"), QStringLiteral("opus"),
};

inline const QSet<QString> HTML_SUFFIXES = {QStringLiteral("html")};

inline const QSet<QString> IMAGE_SUFFIXES = {
    QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
};

inline const QSet<QString> PDF_SUFFIXES = {QStringLiteral("pdf")};

inline const QSet<QString> PPT_SUFFIXES = {
    QStringLiteral("pptx"), QStringLiteral("ppt"), QStringLiteral("pptm"),
};

inline const QSet<QString> VIDEO_SUFFIXES = {
    QStringLiteral("mp4"),  QStringLiteral("3gp"),  QStringLiteral("mpg"), QStringLiteral("mpeg"),
    QStringLiteral("3g2"),  QStringLiteral("avi"),  QStringLiteral("flv"), QStringLiteral("wmv"),
    QStringLiteral("h264"), QStringLiteral("m4v"),  QStringLiteral("mj2"), QStringLiteral("mov"),
    QStringLiteral("ogg"),  QStringLiteral("ogv"),  QStringLiteral("rm"),  QStringLiteral("qt"),
    QStringLiteral("vob"),  QStringLiteral("webm"),
};

inline const QSet<QString> BOARD_SUFFIXES = {QStringLiteral("bs")};

inline const QSet<QString> DOC_SUFFIXES = {QStringLiteral("docx"), QStringLiteral("doc")};

inline const QSet<QString> ZIP_SUFFIXES = {QStringLiteral("zip")};

// The suffix of the board file.
inline const QString BOARD_FILE_SUFFIX = QStringLiteral("bs");
