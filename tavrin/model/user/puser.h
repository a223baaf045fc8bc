#pragma once

#include <QObject>
#include <QSize>

// One participant of the room. So far only its place in the big-view grid.
class PUser : public QObject
{
    Q_OBJECT
public:
    // One cell of the big-view grid of enlarged video tiles. Between clients a cell travels as
    // its index, numbered down each column: index = row + rows * column.
    struct BigPos
    {
        qint32 row = -1;
        qint32 column = -1;

        // The absent cell (-1, -1): no place in the grid.
        BigPos() = default;
        // Stored as given; a cell outside the grid is a valid value, it just matches nothing.
        BigPos(qint32 row, qint32 column) : row(row), column(column) {}
        // The cell of an index; a negative index gives the absent cell. The column is not
        // bounded, so an index past the last cell lands to the right of the grid.
        explicit BigPos(qint32 index);

        // Columns (width) and rows (height) of the grid, fixed for the program's life.
        static const QSize &gridSize();

        bool isValid() const;
        // The index of the cell: -1 only when both fields are negative.
        qint32 position() const;
        qint32 toIndex() const { return position(); }

        // Cells outside the grid, the absent one included, equal no cell, not even themselves.
        bool operator==(const BigPos &other) const;
        bool operator!=(const BigPos &other) const { return !(*this == other); }
    };

    explicit PUser(QObject *parent = nullptr);

    BigPos getBigPos() const { return m_bigHeadPos; }
    void setBigPos(const BigPos &pos);

private:
    BigPos m_bigHeadPos;
};

Q_DECLARE_METATYPE(PUser::BigPos)
