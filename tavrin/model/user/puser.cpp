#include "puser.h"

#include "wyxlog.h"

PUser::BigPos::BigPos(qint32 index)
{
    if (index < 0)
        return;
    const int rows = gridSize().height();
    row = index % rows;
    column = index / rows;
}

const QSize &PUser::BigPos::gridSize()
{
    static const QSize size(3, 4);
    return size;
}

bool PUser::BigPos::isValid() const
{
    const QSize &size = gridSize();
    return row >= 0 && row < size.height() && column >= 0 && column < size.width();
}

qint32 PUser::BigPos::position() const
{
    if (row < 0 && column < 0)
        return -1;
    return row + gridSize().height() * column;
}

bool PUser::BigPos::operator==(const BigPos &other) const
{
    return isValid() && other.isValid() && row == other.row && column == other.column;
}

PUser::PUser(QObject *parent) : QObject(parent) {}

void PUser::setBigPos(const BigPos &pos)
{
    LOG_DEBUG(QStringLiteral("TEST_PEER:pos.position()=%1,m_bigHeadPos.position()=%2")
                  .arg(pos.position())
                  .arg(m_bigHeadPos.position()));
    m_bigHeadPos = pos;
}
