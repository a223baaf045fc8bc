#pragma once

#include "puclickedwidget.h"

#include <QFrame>
#include <QSharedPointer>

class PCourse;
class PUIconTextHButton;
class QHBoxLayout;

namespace KX {

// Lower half of a course card: the main courseware (or the offer to add one) and, in the
// urgent look only, the enter button.
class CourseInfoBoxBottom : public QFrame
{
    Q_OBJECT
public:
    explicit CourseInfoBoxBottom(QWidget *parent = nullptr);

    virtual void setCourse(QSharedPointer<PCourse> course);
    void setCourseware(const QString &filePath, bool notHost);
    void setUrgent();

    PUIconTextHButton *coursewareItem() const { return m_courseware; }
    PUIconTextHButton *enterItem() const { return m_enter; }
    QString iconPath() const { return m_iconPath; }
    bool isNotHost() const { return m_notHost; }
    bool isUrgent() const { return m_urgent; }

signals:
    void addCoursewarClicked();
    void sigEnterBtnClicked();

protected:
    int scaledLength(int length) const;

    QHBoxLayout *m_layout = nullptr;
    PUIconTextHButton *m_courseware = nullptr;
    PUIconTextHButton *m_enter = nullptr;

private slots:
    void onItemClicked(PUClickedWidget::ID id);

private:
    QString m_iconPath;
    bool m_notHost = true;
    bool m_urgent = false;
};

} // namespace KX
