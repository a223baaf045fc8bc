#pragma once

#include <QHeaderView>

class QCheckBox;

namespace KX {

// The cloud-disk table's header with the check-all box over column 0.
class FileSystemTableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit FileSystemTableHeaderView(QWidget *parent = nullptr);

    QCheckBox *checkAllBox() const { return m_checkAllBox; }

private:
    void placeBox(int logicalIndex, int oldSize, int newSize);

    QCheckBox *m_checkAllBox = nullptr;
    QWidget *m_container = nullptr;
};

} // namespace KX
