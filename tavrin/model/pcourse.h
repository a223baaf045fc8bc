#pragma once

#include "http_wyx/wyxhttpcourse.h"

#include <QObject>

// One course as the client knows it. Only the base record so far.
class PCourse : public QObject
{
    Q_OBJECT
public:
    explicit PCourse(QObject *parent = nullptr);

    WYXHttp::CourseBaseInfo getBaseInfo() const { return m_baseInfo; }
    void setBaseInfo(const WYXHttp::CourseBaseInfo &info) { m_baseInfo = info; }

private:
    WYXHttp::CourseBaseInfo m_baseInfo;
};
