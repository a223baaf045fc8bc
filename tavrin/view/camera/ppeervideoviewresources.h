#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Pictures, sizes and texts shared by every video tile; made once, kept for the process.
struct PPeerVideoViewResources
{
    static const PPeerVideoViewResources &instance();

    qreal scale = 1.0;
    int margin = 2;
    int fontSize = 12;
    int noticeFontSize = 12;
    QSize placeholderSize{50, 50};
    QSize iconSize{14, 14};
    int badgeHeight = 16;

    QImage micOn;
    QImage micOff;
    QImage teamBlue;
    QImage teamRed;
    QImage pen;
    QImage authorized;
    QImage bigHead;
    QImage likes;
    QImage teacher;
    QImage assistant;
    QImage cameraOff;
    QImage teacherLeave;

    QString textScreenCutOut;
    QString textCameraMicNoAuth;
    QString textCameraNoAuth;
    QString textMicNoAuth;

private:
    PPeerVideoViewResources();
};
