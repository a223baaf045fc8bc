/*
 * Puts the check-all box into a container laid over section 0, which is placed anew whenever that
 * section is resized.
 */
#include "filesystemtableheaderview.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace KX {

FileSystemTableHeaderView::FileSystemTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("FileSystemWidget_Header"));
    m_container = new QWidget(this);
    m_checkAllBox = new QCheckBox(m_container);
    m_checkAllBox->setObjectName(QStringLiteral("CommonCheckBox"));
    auto *row = new QHBoxLayout(m_container);
    // The 20 px match the offset of the row boxes in FileSystemTableDelegate::checkRect().
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_checkAllBox);
    connect(this, &QHeaderView::sectionResized, this, &FileSystemTableHeaderView::placeBox);
}

void FileSystemTableHeaderView::placeBox(int logicalIndex, int, int newSize)
{
    if (logicalIndex != 0)
        return;
    // The viewport position already includes the horizontal scroll offset.
    m_container->setGeometry(sectionViewportPosition(0), 0, newSize, sizeHint().height());
}

} // namespace KX
