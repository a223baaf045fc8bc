/*
 * Shows an icon above a line of text in a fixed 200 by 200 panel, switching between an
 * empty-folder look and a load-failed look. Both public show methods go through setLook, which
 * picks the icon by object name and the text by localized string.
 */
#include "filesystemtablemsgwidget.h"

#include "klocale.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace KX {

FileSystemTableMsgWidget::FileSystemTableMsgWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemTableMsgWidget"));
    setFixedSize(200, 200);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(140, 140);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("FileSystemTableMsgWidget_msg"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
}

void FileSystemTableMsgWidget::setLook(const QString &iconName, const QString &text)
{
    // The icon has no pixmap set here; its object name selects the style sheet rule. Qt does not
    // re-evaluate such rules when a name changes, hence the unpolish and polish below.
    m_icon->setObjectName(iconName);
    m_text->setText(text);
    m_icon->style()->unpolish(m_icon);
    m_icon->style()->polish(m_icon);
}

void FileSystemTableMsgWidget::showEmptyFolder()
{
    setLook(QStringLiteral("FileSystemTableMsgWidget_emptyIcon"),
            Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_EMPTY_FOLDER")));
}

void FileSystemTableMsgWidget::showLoadFailed()
{
    setLook(QStringLiteral("FileSystemTableMsgWidget_errorIcon"),
            Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_FS_LOAD_FAILED")));
}

QString FileSystemTableMsgWidget::text() const { return m_text->text(); }

QString FileSystemTableMsgWidget::iconName() const { return m_icon->objectName(); }

} // namespace KX
