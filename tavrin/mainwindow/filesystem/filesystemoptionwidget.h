#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace KX {

class CustomEditBox;

// The buttons above the cloud-disk table: upload, new folder, delete and the upload list; in
// the classroom's courseware source also a search box and a refresh button.
class FileSystemOptionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemOptionWidget(QWidget *parent = nullptr);

    void setNewDirEnabled(bool enabled);
    void setDeleteEnabled(bool enabled);
    void disableUploadAndNew();
    void enableUploadAndNew();
    void clearSearchText();
    void useInClassLayout(int extraSpacing);

    QPushButton *uploadButton() const { return m_uploadBtn; }
    QPushButton *newButton() const { return m_newBtn; }
    QPushButton *deleteButton() const { return m_deleteBtn; }
    CustomEditBox *searchBox() const { return m_searchBox; }
    QPushButton *refreshButton() const { return m_refreshBtn; }
    QPushButton *uploadListButton() const { return m_uploadListBtn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUploadAndNewEnabled(bool enabled);

    QPushButton *m_uploadBtn = nullptr;
    QPushButton *m_newBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    CustomEditBox *m_searchBox = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    QPushButton *m_uploadListBtn = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
};

// The path of the listed folder as clickable folder names after "全部文件", and on its right
// the number of entries or of checked entries.
class FileSystemTraceWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemTraceWidget(QWidget *parent = nullptr);

    void setFileCount(int n);
    void setSelectedCount(int n);
    QString path() const { return m_path; }
    QStringList traces() const { return m_traces; }
    QHBoxLayout *traceLayout() const { return m_traceLayout; }

signals:
    void pathChanged(QString newpath);

public slots:
    void setPath(QString newpath);

private:
    void onTraceClicked(const QString &text);

    QHBoxLayout *m_traceLayout = nullptr;
    QStringList m_traces;
    QString m_path;
    QLabel *m_countLabel = nullptr;
};

} // namespace KX
