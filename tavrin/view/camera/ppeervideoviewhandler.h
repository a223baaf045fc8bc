#pragma once

#include <QObject>

#include <cstdint>

// What the canvas asks of one video tile: whose it is and whether it is enlarged.
class PPeerVideoViewHandler : public QObject
{
    Q_OBJECT
public:
    PPeerVideoViewHandler(uint32_t uid, QObject *parent);

    // 0 once the user has left.
    uint32_t uid() const { return m_uid; }
    void setUid(uint32_t uid) { m_uid = uid; }
    bool isBig() const { return m_big; }
    void setBig(bool big) { m_big = big; }

private:
    uint32_t m_uid = 0;
    bool m_big = false;
};
