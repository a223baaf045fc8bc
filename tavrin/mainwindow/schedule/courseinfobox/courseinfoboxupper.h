#pragma once

#include <QFrame>
#include <QSharedPointer>

class PCourse;
class PUIconTextHButton;
class QLabel;

namespace KX {

class ElidedTextLabel;
class RoundImgLabel;

// Upper half of a course card: name on up to two lines, host, duration, invitation code and
// start time.
class CourseInfoBoxUpper : public QFrame
{
    Q_OBJECT
public:
    explicit CourseInfoBoxUpper(QWidget *parent = nullptr);

    virtual void setCourse(QSharedPointer<PCourse> course);
    void setTeacherPhoto(const QString &path);
    void setUrgent();

    QLabel *nameLine1() const { return m_nameLine1; }
    QLabel *nameLine2() const { return m_nameLine2; }
    QLabel *startTimeLabel() const { return m_startTime; }
    ElidedTextLabel *hostNameLabel() const { return m_hostName; }
    PUIconTextHButton *durationItem() const { return m_duration; }
    PUIconTextHButton *invitationItem() const { return m_invitation; }
    RoundImgLabel *photoLabel() const { return m_photo; }

protected:
    void showEvent(QShowEvent *event) override;
    // A design length scaled to this part's width (the design width is 410).
    int scaledLength(int length) const;
    void setDurationSeconds(qint64 seconds);

    QSharedPointer<PCourse> m_course;

private:
    PUIconTextHButton *makeItem(const QString &icon);

    QLabel *m_nameLine1 = nullptr;
    QLabel *m_nameLine2 = nullptr;
    RoundImgLabel *m_photo = nullptr;
    ElidedTextLabel *m_hostName = nullptr;
    PUIconTextHButton *m_duration = nullptr;
    PUIconTextHButton *m_invitation = nullptr;
    QLabel *m_startTime = nullptr;
    QLabel *m_separator = nullptr;
};

} // namespace KX
