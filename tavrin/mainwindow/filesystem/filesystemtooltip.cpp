/*
 * Builds a frameless tool-tip window from two fixed-size frames side by side: a narrow one with an
 * arrow and a wide one with word-wrapped text. The constructor does all the layout; afterwards
 * only the text changes, and it is kept in the label itself.
 */
#include "filesystemtooltip.h"
#include "puengine.h"
#include "putranslucency.h"

#include "filesystemstyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace KX {

FileSystemToolTip::FileSystemToolTip(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget);
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    setStyleSheet(fileSystemStyleSheet());

    // The row centres this 138-high frame beside the 286-high content, 74 pixels from the top, and
    // the two stretches centre the arrow inside it, so the arrow points from the middle of the
    // content's height.
    auto *left = new QFrame(this);
    left->setFixedSize(10, 138);
    auto *arrow = new QLabel(left);
    arrow->setObjectName(QStringLiteral("FileSystemToolTip_arrow"));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addStretch();
    leftColumn->addWidget(arrow);
    leftColumn->addStretch();

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("FileSystemToolTip_content"));
    content->setFixedSize(300, 286);
    m_msg = new QLabel(content);
    m_msg->setObjectName(QStringLiteral("FileSystemToolTip_msg"));
    m_msg->setWordWrap(true);
    auto *contentColumn = new QVBoxLayout(content);
    // The side margins leave 270 of the 300 pixels for the wrapped text.
    contentColumn->setContentsMargins(15, 20, 15, 0);
    contentColumn->addWidget(m_msg);
    contentColumn->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left);
    row->addWidget(content);
    row->addStretch();
}

void FileSystemToolTip::setText(const QString &text) { m_msg->setText(text); }

QString FileSystemToolTip::text() const { return m_msg->text(); }

} // namespace KX
