#pragma once

#include <QWidget>

namespace KX {

// The process-wide courseware chooser's least form: created and deleted by the main window.
class CourseMateWidget : public QWidget
{
    Q_OBJECT
public:
    static CourseMateWidget *createInstance(QWidget *parent);
    static void destroyInstance();
    static CourseMateWidget *instance();

private:
    explicit CourseMateWidget(QWidget *parent);
};

} // namespace KX
