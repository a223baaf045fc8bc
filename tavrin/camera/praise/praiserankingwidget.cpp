/*
 * Builds the fixed-size ranking dialog: a title, a close button shown to the local teacher alone,
 * and a frame that holds the ranking table. The table does its own loading, so nothing is passed
 * to it here.
 */
#include "praiserankingwidget.h"

#include "klocale.h"
#include "praiserankingtableview.h"
#include "pudialogtitlebar.h"
#include "putitlebuttonwidget.h"
#include "zoneframewrapper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace KX {

PraiseRankingWidget::PraiseRankingWidget(QWidget *parent) : PUContentDialog(parent), m_table(nullptr)
{
    setDialogFixedSize(536, 558);
    // Students follow the teacher's ranking: only the teacher can close it.
    if (PUTitleButtonWidget *buttons = titleBar()->buttons())
        buttons->setCloseBtnVisible(ZoneFrameWrapper::instance()->IsLocalTeacher());
    setTitle(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RANKING")));

    auto *container = new QFrame(contentWidget());
    container->setObjectName(QStringLiteral("PraiseRankingWidget_container"));
    container->setFixedSize(506, 515);
    // The dialog is the parent just at first: adding the table to the container's layout makes the
    // container its parent, which then owns it.
    m_table = new PraiseRankingTableView(this);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_table);

    auto *content = new QVBoxLayout(contentWidget());
    content->setContentsMargins(10, 0, 10, 0);
    content->setSpacing(0);
    content->addWidget(container);
}

} // namespace KX
