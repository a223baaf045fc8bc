/*
 * Builds the bar with the two tabs and keeps exactly one of them checked. A click passes through
 * onClicked, which updates both tabs and the stored number before it emits tabChanged. The bar
 * also filters the tabs' events to highlight the one under the mouse.
 */
#include "pcourselisttabwidget.h"

#include "klocale.h"
#include "pbottomlinebtnwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

PCourseListTabWidget::PCourseListTabWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PCourseListTabWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(540, 61);
    setMinimumSize(0, 48);
    setMaximumSize(16777214, 61);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    container->setStyleSheet(QStringLiteral("\n    background-color:  #F6F6F6;\n"));
    auto *outer = new QHBoxLayout(container);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QHBoxLayout;
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    // The -1 leaves the top and bottom margins at the layout's default.
    inner->setContentsMargins(20, -1, 20, -1);
    auto makeTab = [container](const char *name, const char *text) {
        auto *tab = new PBottomLineBtnWidget(container);
        tab->setObjectName(QLatin1String(name));
        tab->setMinimumSize(64, 48);
        tab->setMaximumSize(80, 60);
        tab->setText(KX::Locale::GetInstance().GetStringFromID(QLatin1String(text)));
        return tab;
    };
    auto *future = makeTab("futureCourseTab", "IDS_FUTURE_CLASS");
    auto *history = makeTab("historyCourseTab", "IDS_HISTORY_CLASS");
    inner->addWidget(future);
    inner->addItem(new QSpacerItem(14, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    inner->addWidget(history);
    inner->addItem(new QSpacerItem(403, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(inner);
    column->addWidget(container);
    auto *spliter = new QLabel(this);
    spliter->setObjectName(QStringLiteral("labelSpliter"));
    spliter->setMinimumSize(0, 1);
    spliter->setMaximumSize(16777215, 1);
    column->addWidget(spliter);

    setAutoFillBackground(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // The keys serve as the tabs' ids and as the argument of tab(). onClicked looks the tabs up as
    // 1 and 2, so the two enumerators must keep these values.
    m_tabs.insert(WYXHttp::COURSE_CATEGRORY_FUTURE, future);
    m_tabs.insert(WYXHttp::COURSE_CATEGRORY_HISTORY, history);
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        // The cast holds because the map is filled with PBottomLineBtnWidget objects alone, just
        // above.
        auto *tab = static_cast<PBottomLineBtnWidget *>(it.value());
        tab->setId(it.key());
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMaximumHeight(48);
        tab->setMaximumWidth(60);
        connect(tab, &PUClickedWidget::sigClicked, this, &PCourseListTabWidget::onClicked);
        tab->installEventFilter(this);
    }
    // Together with the minimum of 48 set earlier, this fixes the bar's height and overrides the
    // 61 given at the start.
    setMaximumHeight(48);
    // The first tab is selected without emitting tabChanged, so the page has to choose the
    // matching view by itself when it is built.
    future->setChecked(true);
    m_currentTab = WYXHttp::COURSE_CATEGRORY_FUTURE;
}

// Ids other than the two categories are ignored. A click on the tab already selected still emits
// tabChanged, which makes the page refresh its view.
void PCourseListTabWidget::onClicked(PUClickedWidget::ID id)
{
    if (id.id != WYXHttp::COURSE_CATEGRORY_FUTURE && id.id != WYXHttp::COURSE_CATEGRORY_HISTORY)
        return;
    // Setting both tabs keeps the choice exclusive: id 2 unchecks tab 1 and checks tab 2.
    static_cast<PBottomLineBtnWidget *>(m_tabs.value(1))->setChecked(id.id == 1);
    static_cast<PBottomLineBtnWidget *>(m_tabs.value(2))->setChecked(id.id == 2);
    // Stored before the signal goes out, so a receiver that asks for currentTab gets the new
    // value.
    m_currentTab = id.id;
    emit tabChanged(static_cast<WYXHttp::CourseCategrory>(id.id));
}

// Enter and Leave switch the highlight of the tab they belong to. The event isn't consumed here
// but goes on to the base class, so the tab still gets its own hover and click handling.
bool PCourseListTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    for (QWidget *tab : qAsConst(m_tabs)) {
        if (watched != tab)
            continue;
        if (event->type() == QEvent::Enter)
            static_cast<PBottomLineBtnWidget *>(tab)->setHighlighted(true);
        else if (event->type() == QEvent::Leave)
            static_cast<PBottomLineBtnWidget *>(tab)->setHighlighted(false);
    }
    return QWidget::eventFilter(watched, event);
}
