#pragma once

#include <QSharedPointer>
#include <QUuid>
#include <QVariant>
#include <QWidget>

class PCourse;
class QParallelAnimationGroup;

namespace KX {

class CourseInfoBoxBottom;
class CourseInfoBoxUpper;
class CustomAroundShadowEffect;

// The card of a course to come or running: upper and bottom part, hover shadow, enter on
// click, the host's picture and the host's choice of main courseware.
class CourseInfoBoxWidget : public QWidget
{
    Q_OBJECT
public:
    // Bit 2 of kind makes the card of a finished course.
    static CourseInfoBoxWidget *create(QSharedPointer<PCourse> course, int kind, QWidget *parent);

    void setCourse(QSharedPointer<PCourse> course);
    void updateView();

    QSharedPointer<PCourse> course() const { return m_course; }
    CourseInfoBoxUpper *upper() const { return m_upper; }
    CourseInfoBoxBottom *bottom() const { return m_bottom; }
    CustomAroundShadowEffect *shadow() const { return m_shadow; }
    QParallelAnimationGroup *hoverIn() const { return m_hoverIn; }
    QParallelAnimationGroup *hoverOut() const { return m_hoverOut; }
    QUuid requestUuid() const { return m_requestUuid; }
    bool isMateLocked() const { return m_mateLocked; }

public slots:
    virtual void initCourse(QSharedPointer<PCourse> course);
    virtual void setMateLocked(bool locked);
    virtual void updateUrgentStyle();
    virtual void enterCourse();
    void onOptionMate();
    void slotMateSelected(QString ownerId, QString netPath, bool isPublic);
    void slotPhotoDownloadFinished();

protected:
    explicit CourseInfoBoxWidget(QWidget *parent = nullptr);

    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    void tryDownloadTeacherPhoto(QSharedPointer<PCourse> course);
    void layoutParts();
    // The card's grandparent, where its toasts go.
    QWidget *toastHost();

    CourseInfoBoxUpper *m_upper = nullptr;
    CourseInfoBoxBottom *m_bottom = nullptr;
    QSharedPointer<PCourse> m_course;

private slots:
    void onCourseRequestOk(QUuid id, QVariant value);
    void onCourseRequestError(QUuid id, int code, QString msg);

private:
    CustomAroundShadowEffect *m_shadow = nullptr;
    QParallelAnimationGroup *m_hoverIn = nullptr;
    QParallelAnimationGroup *m_hoverOut = nullptr;
    bool m_mateLocked = false;
    QUuid m_requestUuid;
};

} // namespace KX
