/*
 * Lays out the settings body as three parts side by side: a fixed navigation column, a one-pixel
 * separator and the page stack, which takes the remaining width. The constructor builds everything
 * once; showEvent marks the navigation entry as selected each time the widget is shown.
 */
#include "psettingwidget.h"

#include "psystemsettingwidget.h"
#include "puclickewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

PSettingWidget::PSettingWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PSettingWidget"));
    resize(680, 495);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(this);
    // 140 is the entry's 127 plus the column's margins of 7 and 6, so change these together.
    left->setFixedWidth(140);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(7, 14, 6, 0);
    leftColumn->setSpacing(0);
    m_navEntry = new PUClickeWidget(left);
    m_navEntry->setObjectName(QStringLiteral("SVGCommonBtn"));
    m_navEntry->setFixedSize(127, 30);
    m_navEntry->setStyleSheetPainted(true);
    auto *entryRow = new QHBoxLayout(m_navEntry);
    entryRow->setContentsMargins(10, 0, 0, 0);
    auto *entryLabel = new QLabel(QStringLiteral("系统设置"), m_navEntry);
    entryLabel->setObjectName(QStringLiteral("PSettingWidgetNavLabel"));
    entryLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    entryRow->addWidget(entryLabel);
    leftColumn->addWidget(m_navEntry);
    leftColumn->addStretch();

    auto *separator = new QLabel(this);
    separator->setObjectName(QStringLiteral("labelSettingSep"));
    separator->setFixedWidth(1);

    m_stack = new QStackedWidget(this);
    // Two empty pages come first, which puts the system page at index 2; the first page added
    // becomes current, so setCurrentWidget is needed below.
    m_stack->addWidget(new QWidget(m_stack));
    m_stack->addWidget(new QWidget(m_stack));
    m_systemSetting = new PSystemSettingWidget(m_stack);
    m_stack->addWidget(m_systemSetting);
    m_stack->setCurrentWidget(m_systemSetting);

    row->addWidget(left);
    row->addWidget(separator);
    row->addWidget(m_stack);
}

void PSettingWidget::showEvent(QShowEvent *event)
{
    m_navEntry->setSelected(true);
    QWidget::showEvent(event);
}
