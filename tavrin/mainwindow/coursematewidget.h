#pragma once

#include "masklayerdlg.h"

#include <QModelIndex>
#include <QPoint>

namespace KX {

class CommonTitleBar;
class FileSystemTableView;
class FileSystemWidget;

// The pop-up in which a course's host picks its main courseware from the cloud disk: folders
// open on click, a file is announced or refused with the reason. One per main window.
class CourseMateWidget : public MaskLayerDlg
{
    Q_OBJECT
public:
    static CourseMateWidget *createInstance(QWidget *parent);
    static void destroyInstance();
    static CourseMateWidget *instance();

    // Opens the chooser for one course: the table lists its folder again.
    void openForCourse(const QString &courseId);
    QString courseId() const { return m_courseId; }
    FileSystemWidget *fileSystem() const { return m_fileSystem; }
    FileSystemTableView *table() const { return m_table; }

signals:
    void signal_fileSelected(QString ownerId, QString net_path, bool isPublic);

public slots:
    void slotFileSelected(QModelIndex index);
    void slotMouseMove(QPoint p);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit CourseMateWidget(QWidget *parent);

    CommonTitleBar *m_titleBar = nullptr;
    FileSystemWidget *m_fileSystem = nullptr;
    FileSystemTableView *m_table = nullptr;
    QString m_courseId;
};

} // namespace KX
