/*
 * setCourse derives the texts, the address and the button states, and the click slots act on these
 * stored values without asking the course again.
 */
#pragma once

#include "courseinfoboxbottom.h"

#include <QMap>
#include <QPointer>

namespace KX {

// Lower half of a past course's card: the meeting record and the replay.
class CourseInfoHistoryBoxBottom : public CourseInfoBoxBottom
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxBottom(QWidget *parent = nullptr);
    ~CourseInfoHistoryBoxBottom() override;

    void setCourse(QSharedPointer<PCourse> course) override;

    QWidget *button(int id) const { return m_buttons.value(id); }
    QString reportTitle() const { return m_reportTitle; }
    QString reportBlockedTip() const { return m_reportBlockedTip; }
    QString replayTip() const { return m_replayTip; }
    QWidget *reportView() const { return m_reportView; }

signals:
    void sigStartBtnClicked();

public slots:
    void slotShowCourseReport();
    void onClicked(PUClickedWidget::ID id);

private:
    QWidget *toastHost();

    QString m_reportUrl;
    QString m_reportTitle;
    // When not empty, it keeps the report from opening and is shown as a toast instead.
    QString m_reportBlockedTip;
    QString m_replayTip;
    QMap<int, QWidget *> m_buttons;
    // Becomes null by itself when the window is destroyed, so deleting through it needs no check.
    QPointer<QWidget> m_reportView;
};

} // namespace KX
