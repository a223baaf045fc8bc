#pragma once

#include "pucontentdialog.h"

#include <QColor>

namespace KX {

class PBoardSaveWidget;

// The dialog around the board save widget; made once by the canvas, hidden when closed.
class PBoardSaveDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PBoardSaveDialog(QWidget *parent = nullptr);

    void setCourseName(const QString &name);
    void setBackgroundColor(const QColor &color);
    void setDataFile(const QString &path);
    void centerToParent() override;

    PBoardSaveWidget *widget() const { return m_widget; }

signals:
    void sigSaveFinished(int id, bool ok);

private:
    PBoardSaveWidget *m_widget = nullptr;
};

} // namespace KX
