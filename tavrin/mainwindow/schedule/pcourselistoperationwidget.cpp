/*
 * Builds a bar with a one-pixel line above and below a row of four icon buttons. The buttons share
 * one sigClicked signal, and its id tells the page which action to run. The login info read at the
 * end decides whether the supervision and quick meeting buttons show.
 */
#include "pcourselistoperationwidget.h"

#include "klocale.h"
#include "ploginmanager.h"
#include "puicontexthbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

PCourseListOperationWidget::PCourseListOperationWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PCourseListOperationWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(536, 48);
    setMinimumSize(0, 48);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto makeLine = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setMinimumSize(0, 1);
        // 16777215 is Qt's largest widget size, so the line's width is unbounded while its height
        // stays at one pixel.
        label->setMaximumSize(16777215, 1);
        return label;
    };
    column->addWidget(makeLine("labelTop"));
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    container->setStyleSheet(QStringLiteral("background-color:  #F6F6F6;\n"));
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QWidget(container);
    buttons->setObjectName(QStringLiteral("widgetBtns"));
    row->addWidget(buttons);
    row->addItem(new QSpacerItem(45, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addWidget(container);
    column->addWidget(makeLine("labelBottom"));

    setAttribute(Qt::WA_TranslucentBackground);
    buttons->setAttribute(Qt::WA_TranslucentBackground);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addSpacing(10);
    // A button's id is its position here. The checks on the login info below and the switch in
    // PCourseListWidget::onOperationClicked use these numbers, so a change of order has to be made
    // there too.
    const struct
    {
        const char *text;
        const char *icon;
    } items[] = {
        {"IDS_ENTER_CLASS", "://image_svg/icon_joinclass_normal.svg"},
        {"IDS_WATCH_REPLAY", "://image_svg/icon_playback_normal.svg"},
        {"IDS_ENTER_TRIES", "://image_svg/icon_quickclass_normal.svg"},
        {"IDS_COURSE_SUPERVISION", "://image_svg/btn_supervise_normal.svg"},
    };
    for (int id = 0; id < 4; ++id) {
        auto *button = new PUIconTextHButton(
            9, KX::Locale::GetInstance().GetStringFromID(QLatin1String(items[id].text)), QLatin1String(items[id].icon));
        button->setParent(buttons);
        button->setId(id);
        button->setFixedSize(104, 36);
        button->setResetHoverOnRelease(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &PUClickedWidget::sigClicked, this, &PCourseListOperationWidget::sigClicked);
        buttonRow->addWidget(button);
        m_buttons.insert(id, button);
    }
    // Keeps the buttons at the left. The layout gives hidden buttons no space, so no gap is left
    // for them.
    buttonRow->addStretch();

    // Read once, during construction: a later change of the login info doesn't reach the buttons.
    // With both fields at zero, just ids 0 and 1 stay visible.
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    if (info.monitor == 0)
        m_buttons.value(3)->hide();
    if (info.trial_course_status == 0)
        m_buttons.value(2)->hide();
}
