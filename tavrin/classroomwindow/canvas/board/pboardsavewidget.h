#pragma once

#include "puclickedwidget.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace Ui {
class PBoardSaveWidget;
}

namespace KX {

class PlainBoardView;
class UploadFileInfoItem;

// The board save dialog's content: a read-only preview of the saved board and the three ways to
// keep it (0 the cloud disk, 1 a local board file, 2 a picture with the watermark).
class PBoardSaveWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PBoardSaveWidget(QWidget *parent = nullptr);
    ~PBoardSaveWidget() override;

    void setCourseName(const QString &name);
    void setBackgroundColor(const QColor &color);
    // Shows the board file in the preview; nothing is sent to the room.
    void setDataFile(const QString &path);
    // Where the choice goes; empty when the user cancels or the id is unknown.
    QString getSaveFilePath(int id);

    // The read-only preview, made on first use.
    PlainBoardView *view();
    QString dataFile() const { return m_dataFile; }
    QString localDefaultPath() const { return m_dataLocalDefalutPath; }
    QStringList uploadingFiles() const { return m_uploadingFiles; }
    QWidget *button(int id) const;

public slots:
    void onClicked(PUClickedWidget::ID id);
    void onOneTaskFinished(const KX::UploadFileInfoItem *item);
    void onOneTaskFailed(const KX::UploadFileInfoItem *item);

signals:
    void sigSaveFinished(int id, bool ok);
    void sigNeedClose();

private:
    Ui::PBoardSaveWidget *ui;
    PlainBoardView *m_view = nullptr;
    QString m_dataFile;
    QString m_dataLocalDefalutPath;
    QString m_courseName;
    QStringList m_uploadingFiles;
};

} // namespace KX
